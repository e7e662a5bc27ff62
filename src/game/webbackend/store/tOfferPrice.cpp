/*
 * Keeps one price object per client and offer and fills it from the reply to a batched offers
 * request. fForOffer searches a linked list that does not own its objects; fRequest joins or
 * starts a batch and connects the reply slot; fOnReply rewrites the flags and, for an offer that
 * can be bought, the values. The held request doubles as the mark that a reply is awaited, so
 * fOnReply has to release it before the offer can be asked for again.
 */
#include "game/webbackend/store/tOfferPrice.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "game/webbackend/store/tSteamOffersRequest.hpp"

namespace Gav::Client
{
namespace
{
// The listed price objects, newest first; main thread.
tOfferPrice* gFirstOfferPrice = nullptr;

Ekr::tLocalizedString fDisplayText(const std::string* utf8)
{
    Ekr::tLocalizedString text;
    if (utf8 != nullptr)
    {
        const std::u16string wide = Ekr::StringUtil::fUtf8ToWide(*utf8);
        text.fSet(wide.c_str(), static_cast<Ekr::s32>(wide.size()));
    }
    return text;
}
} // namespace

tPriceRecord tPriceRecord::fRead(const Ekr::tJsonObject& object)
{
    tPriceRecord record;
    record.mOfferId = fJsonDecimalId(object, "offerId").value_or(0);
    // The cost is read from decimal text; -1 stands for an absent one, which keeps it apart from a
    // cost of 0.
    record.mCostInCents = fJsonDecimalId(object, "costInCents").value_or(-1);
    record.mTransactionFlags = fTruncatedFlags(fJsonNumber(object, "transactionFlags").value_or(0.0));
    record.mHasCompletedTransactions = fJsonBool(object, "hasCompletedTransactions").value_or(false);
    if (const std::string* const currency = fJsonString(object, "currency"))
    {
        record.mCurrency = Ekr::tCurrencyCode(currency->c_str());
    }
    record.mDisplayPrice = fDisplayText(fJsonString(object, "displayPrice"));
    record.mDisplayListPrice = fDisplayText(fJsonString(object, "displayListPrice"));
    return record;
}

tOfferPrice::tOfferPrice(tClient* client, Ekr::s64 offerId) : mOfferId(offerId), mClient(client)
{
    mReplyListener.fBind<&tOfferPrice::fOnReply>(this);
    mNext = gFirstOfferPrice;
    if (gFirstOfferPrice != nullptr)
    {
        gFirstOfferPrice->mPrevious = this;
    }
    gFirstOfferPrice = this;
}

// The slot is disconnected first, so that a request still under way cannot call a destroyed
// object. Unlinking then keeps the list free of dangling pointers, as the list holds no counts.
tOfferPrice::~tOfferPrice()
{
    mReplyListener.fDisconnectAll();
    (mPrevious != nullptr ? mPrevious->mNext : gFirstOfferPrice) = mNext;
    if (mNext != nullptr)
    {
        mNext->mPrevious = mPrevious;
    }
}

tOfferPricePtr tOfferPrice::fForOffer(tClient* client, Ekr::s64 offerId)
{
    if (offerId == 0 || client == nullptr)
    {
        return {};
    }
    for (tOfferPrice* price = gFirstOfferPrice; price != nullptr; price = price->mNext)
    {
        // The weak pointer of a gone client gives null, which differs from the client asked for,
        // so objects left over from such a client are not matched.
        if (price->mOfferId == offerId && price->mClient.fGet() == client)
        {
            tOfferPricePtr found(price);
            if ((price->mFlags & cFlagFound) == 0)
            {
                price->fRequest();
            }
            return found;
        }
    }
    tOfferPricePtr price(new tOfferPrice(client, offerId));
    price->fRequest();
    return price;
}

bool tOfferPrice::fRequest()
{
    if (mPending)
    {
        return true;
    }
    tClient* const client = mClient.fGet();
    if (client == nullptr)
    {
        return false;
    }
    mPending = tSteamOffersRequest::fForOffers(client, {mOfferId});
    if (!mPending)
    {
        return false;
    }
    mPending->fCompletion().fConnect(&mReplyListener);
    return true;
}

const Ekr::tLocalizedString& tOfferPrice::fDisplayPrice() const noexcept
{
    return (mFlags & cFlagPriced) != 0 ? mDisplayPrice : Ekr::tLocalizedString::fEmptyString();
}

const Ekr::tLocalizedString& tOfferPrice::fDisplayListPrice() const noexcept
{
    return (mFlags & cFlagPriced) != 0 ? mDisplayListPrice : Ekr::tLocalizedString::fEmptyString();
}

void tOfferPrice::fOnReply(tRequestBase* request)
{
    // Only the awaited request may change the values.
    if (request != mPending.fGetRawPtr())
    {
        return;
    }
    // Cleared before the reply is judged, so a failed reply also withdraws an earlier price. The
    // currency and its mark do not depend on the flags and keep what the last priced record set.
    mFlags = 0;
    const tSteamOffersRequest* const offers = request->fCast<tSteamOffersRequest>();
    Ekr::tJsonArray records;
    if (offers != nullptr && request->fHttpStatus() == 200 && mOfferId > 0 &&
        fReadJsonObjectArray(offers->fResponseBody().fView(), records))
    {
        for (const Ekr::tJsonValuePtr& element : records)
        {
            const Ekr::tJsonObject& object = *element.fGet<Ekr::tJsonObject>();
            if (fJsonDecimalId(object, "offerId").value_or(0) != mOfferId)
            {
                continue;
            }
            const tPriceRecord record = tPriceRecord::fRead(object);
            mFlags |= cFlagFound;
            // With bit 0 set, an offer already bought ends with flags 1 (found) and one not yet
            // bought with 3 (found, priced). With bit 0 clear the result is 7, bought before or
            // not.
            if ((record.mTransactionFlags & 1) == 0)
            {
                mFlags |= cFlagRepeatable;
            }
            if ((mFlags & cFlagRepeatable) != 0 || !record.mHasCompletedTransactions)
            {
                mFlags |= cFlagPriced;
                mPrice = static_cast<Ekr::f64>(record.mCostInCents);
                mDisplayPrice = record.mDisplayPrice;
                mDisplayListPrice = record.mDisplayListPrice;
                mCurrency = record.mCurrency;
                mCurrencySet = 1;
            }
            break;
        }
    }
    // Released last, because `request` and `offers` are read above and this may drop the last
    // reference to them.
    mPending.fRelease();
}
} // namespace Gav::Client
