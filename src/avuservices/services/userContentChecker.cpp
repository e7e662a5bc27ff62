#include "avuservices/services/userContentChecker.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

// Replaces the text when its flag refuses it; a missing flag is reported and keeps the text.
void applyNextFlag(String& text, const Vector<bool>& flags, size_t& next)
{
    const bool present = next < flags.size();
    AVU_ASSERT(present, "Unexpected state");
    if (present && !flags[next])
        text = UserContentChecker::kForbiddenText;
    ++next;
}

} // namespace

AsyncResult<Vector<bool>> UserContentChecker::ValidateUserContent(const List<String>& /*texts*/,
                                                                  const String& /*locale*/)
{
    AsyncResult<Vector<bool>> result("UserContentChecker::ValidateUserContent");
    result.registerCallContext();
    result.setToComplete(
        ErrorDetails(1, "Profanity filtering is only implemented for Xenon.", __FILE__, __LINE__));
    return result;
}

void UserContentChecker::applyToWall(List<WallPost>& posts, const Vector<bool>& flags)
{
    size_t next = 0;
    for (WallPost& post : posts)
    {
        applyNextFlag(post.message, flags, next);
        for (WallComment& comment : post.comments)
            applyNextFlag(comment.message, flags, next);
    }
}

void UserContentChecker::applyToFriends(FriendList& friends, const Vector<bool>& flags)
{
    size_t next = 0;
    for (FriendInfo& entry : friends)
        if (entry.orvia)
        {
            // Friend records are shared with the job that read them: the changed one is a copy.
            SmartPointer<FriendInfoOrvia> copy(
                AVU_NEW FriendInfoOrvia(entry.orvia->profile, entry.orvia->state));
            applyNextFlag(copy->profile.nameOnPlatform, flags, next);
            entry.orvia = copy;
        }
}

} // namespace avuservices
