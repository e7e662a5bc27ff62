#pragma once

// Checks texts written by other players before the game shows them, and replaces the refused ones
// in the records they came from. The check itself is not available on this platform: its result
// fails at once.

#include "avuservices/memory/containers.hpp"
#include "avuservices/services/socialFeedClient.hpp"
#include "avuservices/services/wall.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class UserContentChecker
{
public:
    // What replaces a refused text.
    static constexpr const char* kForbiddenText = "(Forbidden Terms)";

    // One flag per text (true: may be shown). Fails at once with code 1.
    AsyncResult<Vector<bool>> ValidateUserContent(const List<String>& texts, const String& locale);

    // The flags in the order the texts were collected: each post's message, then its comments'.
    // A missing flag is reported and leaves its text; surplus flags are ignored.
    static void applyToWall(List<WallPost>& posts, const Vector<bool>& flags);
    // One flag per friend with a platform part (others take none): the name on the platform.
    static void applyToFriends(FriendList& friends, const Vector<bool>& flags);
};

} // namespace avuservices
