#pragma once

// The display list of a playing movie: its display objects (MovieFile.hpp) with their run-time
// state (place, look, visibility, a clip's frame, a button's look, a substituted texture), drawn
// through the renderer kit with the movie's stage fitted into the display, and hit by the
// pointer from the top of the list down.
//
// The stage is fitted whole: scaled by the smaller of display width / stage width and display
// height / stage height, and centred on the other axis.
//
// An object's colour is its own colour times the colour multiply plus the colour add, then the
// same for each parent up to the stage; its alpha is further multiplied by its own alpha and every
// parent's. Main thread only, like the player.

#include "platform/flash/FlashMemory.hpp"
#include "platform/flash/MovieFile.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Flash
{
class tFontStore;
// Appends the UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD. Throws
// std::bad_alloc when the text cannot grow.
void fAppendUtf8(const char16_t* wide, std::size_t length, tFlashString& text);
class tRendererKit;
struct tArgument;

class tDisplayList
{
public:
    static constexpr std::uint32_t cNone = cNoParent;

    // What drawing asks of the player.
    class tHost
    {
    public:
        // The text a variable holds as a text field shows it, a number with `decimals` decimals
        // (rounded; -1 as it is); false when the variable holds no value a text field shows.
        virtual bool fVariableText(std::string_view path, std::int32_t decimals, tFlashString& text) = 0;
        // A texture of the kit for a bitmap's name, its size and the data its release takes;
        // null when the program substitutes none.
        virtual void* fTexture(std::string_view name, std::int32_t& width, std::int32_t& height,
                               void*& releaseData) = 0;
        // The text of a string id in the current language; false when none is given.
        virtual bool fTranslation(std::string_view id, tFlashString& text) = 0;
        // The installed fonts, or null before any.
        virtual tFontStore* fFonts() = 0;

    protected:
        ~tHost() = default;
    };

    // Reads the display objects of a checked movie (whose bytes stay where they lie while the
    // list lives). Throws std::bad_alloc when memory runs out.
    void fBuild(const std::uint8_t* bytes, std::size_t size, const tMovieLayout& layout);

    std::uint32_t fCount() const noexcept { return static_cast<std::uint32_t>(mObjects.size()); }
    // The object at a display path from the stage ("menu.play"), or cNone.
    std::uint32_t fFind(std::string_view path) const noexcept;
    bool fVisible(std::uint32_t object) const noexcept;
    void fSetVisible(std::uint32_t object, bool visible) noexcept;
    // A clip goes to a frame (clamped into its timeline), plays or stops.
    void fGoto(std::uint32_t object, double frame) noexcept;
    void fSetPlaying(std::uint32_t object, bool playing) noexcept;
    std::uint32_t fClipFrame(std::uint32_t object) const noexcept;
    // An object's place on its parent, scale, opacity, whether it shows with its parents and
    // clips' frames, and its text; false for no object. Throws std::bad_alloc with the text.
    bool fState(std::uint32_t object, float& x, float& y, float& scaleX, float& scaleY, float& alpha,
                bool& shown, std::string& text) const;
    // Sets a property from a value of a call; false when the value does not fit the property.
    // Throws std::bad_alloc when a text cannot be kept.
    bool fSetProperty(std::uint32_t object, eProperty property, const tArgument& value);
    // A bitmap shows the texture of another name from its next draw, none for an empty name;
    // the texture it showed goes to `release` (release data, texture). False for an object that
    // is no bitmap or a value that is no text. Throws std::bad_alloc when the name cannot be kept.
    bool fSetTexture(std::uint32_t object, const tArgument& value, void (*release)(void*, void*));
    // Every playing clip moves on by one frame.
    void fTick() noexcept;

    // Draws the visible objects into the kit's target; the number of triangle batches drawn.
    std::uint32_t fDraw(tRendererKit& kit, std::int32_t width, std::int32_t height, tHost& host);

    // The pointer at display pixels: the button under it (from the top down) shows its over or
    // down look. A press and a release over the same button are a click: `fPointerButton` then
    // answers the offset of that button's actions in the movie (0: no click).
    void fPointerMove(float x, float y, std::int32_t width, std::int32_t height) noexcept;
    std::size_t fPointerButton(bool down) noexcept;
    // The display changed under a resting pointer (a click's actions hid the button or showed
    // another there): the button now under its last point is the hot one, as after a move.
    void fPointerRehit() noexcept;
    // A key press of the focused button (the one last under the pointer, else the first
    // shown one in the list's order): the offset of its actions on the release, as a click.
    std::size_t fPressFocused(bool down) noexcept;
    // The focus moves to the next shown button in the list's order (`step` 1) or the one before
    // it (-1), staying at the last or the first; with no button focused, to the first shown.
    // The focused button shows its over look.
    void fMoveFocus(int step) noexcept;
    // The focus goes to the button (nothing for another object or a button that does not show)
    // and shows its over look.
    void fFocus(std::uint32_t object) noexcept;
    // A press of the key: the first shown button the key clicks looks pressed, and its release
    // there clicks it (the offset of its actions); 0 when no shown button takes the key.
    std::size_t fPressKey(std::uint32_t key, bool down) noexcept;
    // The button under the pointer, or cNone.
    std::uint32_t fHot() const noexcept { return mHot; }
    // 0 up, 1 over, 2 down.
    std::uint8_t fLook(std::uint32_t object) const noexcept;

    // Hands every substituted texture to `release` (release data, texture) and forgets them.
    template <typename tRelease>
    void fReleaseTextures(tRelease&& release)
    {
        for (tObject& object : mObjects)
        {
            if (object.mTexture != nullptr)
            {
                release(object.mReleaseData, object.mTexture);
            }
            object.mTexture = nullptr;
            object.mReleaseData = nullptr;
        }
    }

private:
    struct tObject
    {
        std::string_view mName;
        std::uint32_t mParent = cNone;
        eDisplayKind mKind = eDisplayKind::cRectangle;
        float mX = 0.0f;
        float mY = 0.0f;
        float mScaleX = 1.0f;
        float mScaleY = 1.0f;
        float mRotation = 0.0f;
        float mAlpha = 1.0f;
        bool mVisible = true;
        float mMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float mAdd[4] = {};
        std::uint32_t mFirstFrame = 0;
        std::uint32_t mLastFrame = 0;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        std::uint32_t mFill = 0;
        std::uint32_t mOutline = 0;
        float mOutlineWidth = 0.0f;
        float mRadius = 0.0f;
        std::uint32_t mOver = 0;
        std::uint32_t mDown = 0;
        std::uint32_t mKey = 0;
        std::string_view mResource;
        float mFontSize = 0.0f;
        eTextAlign mAlign = eTextAlign::cLeft;
        bool mWrap = false;
        std::int32_t mDecimals = -1;
        bool mTranslate = false;
        tFlashString mText;
        std::string_view mVariable;
        std::size_t mActions = 0;
        std::uint32_t mFrameCount = 1;
        bool mLoop = false;
        bool mCut = false;
        std::uint32_t mFrame = 1;
        bool mPlaying = true;
        std::uint8_t mLook = 0;
        // The name a set texture gave the bitmap (its resource then views it).
        tFlashString mTextureName;
        bool mTextureAsked = false;
        void* mTexture = nullptr;
        void* mReleaseData = nullptr;
        tFlashVector<std::uint32_t> mChildren;
    };
    // A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
    struct tMatrix
    {
        float mA = 1.0f;
        float mB = 0.0f;
        float mC = 0.0f;
        float mD = 1.0f;
        float mTx = 0.0f;
        float mTy = 0.0f;
    };

    bool fShownIn(const tObject& object) const noexcept;
    // The first button of the list that shows (and is the key's, for a key other than 0).
    std::uint32_t fFirstShownButton(std::uint32_t key) const noexcept;
    // A key's press of the button, which `pressed` holds until the release: it looks pressed on
    // the way down, and its release there clicks it (the offset of its actions), leaving it lit
    // when `lit`.
    std::size_t fKeyPress(std::uint32_t button, bool down, std::uint32_t& pressed, bool lit) noexcept;
    // Shown, and every parent up to the stage too.
    bool fShownWithParents(std::uint32_t object) const noexcept;
    static tMatrix fLocal(const tObject& object) noexcept;
    static tMatrix fTimes(const tMatrix& parent, const tMatrix& child) noexcept;
    tMatrix fFit(std::int32_t width, std::int32_t height) const noexcept;
    std::uint32_t fHit(float x, float y, std::int32_t width, std::int32_t height) const noexcept;

    tFlashVector<tObject> mObjects;
    tFlashVector<std::uint32_t> mRoots;
    float mStageWidth = 1.0f;
    float mStageHeight = 1.0f;
    std::uint32_t mHot = cNone;
    std::uint32_t mPressed = cNone;
    std::uint32_t mFocused = cNone;
    // Whether the focus came from the keys or the movie (not from the pointer).
    bool mFocusGiven = false;
    // The button a key press went down on, until its release.
    std::uint32_t mKeyPressed = cNone;
    // The pointer's last point and the display size it was given at; none before a move.
    float mPointerX = 0.0f;
    float mPointerY = 0.0f;
    std::int32_t mPointerWidth = 0;
    std::int32_t mPointerHeight = 0;
};
} // namespace Platform::Flash
