#pragma once

// The account data a player gives the users service: `UserInfoCreation` for a new account,
// `UserInfoUpdate` for a change to the logged-in player's account. Each writes itself as the
// compact JSON body of its requests, members in a fixed order; what is not given is left out and
// nothing is checked for its form (the service's validation does that).

#include "avuservices/log/string.hpp"
#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/types/dateTime.hpp"

#include <cstdint>

namespace avuservices
{

struct LegalOptins;

struct UserInfoCreation
{
    enum Mode : int32_t
    {
        Creation = 0,
        Validation = 1,
    };

    // The creation body takes the key, the country and the language of the legal texts the player
    // was shown. In Creation mode "country", "email", "legalOptinsKey" and "password" are always
    // written, empty or not; in Validation mode only texts that are not empty are. "password" is
    // null when the service is to generate it; a password together with that request is reported.
    static String toJson(const UserInfoCreation& user, const LegalOptins& legal, int32_t mode);

    String nameOnPlatform;
    String password;
    // The service makes the password up; `password` must then be empty.
    bool isPasswordGenerationRequested = false;
    String email;
    // A month of 1 to 12 and a day of 1 to 31 make a date; otherwise none is given.
    Date dateOfBirth;
    // 0: not given. Only the first of the date, the age and the age group is sent.
    int32_t age = 0;
    AgeGroup ageGroup = AgeGroup::Unset;
    String firstName;
    String lastName;
    // 1 "M", any other value but 0 "F".
    Gender gender = Gender::Unset;
    // The older name of `nameOnPlatform`, sent only when that is empty (logged as deprecated).
    String username;
    // Kept with the record, never sent.
    bool commOptIn = false;
    bool thirdPartyCommOptIn = false;
};

struct UserInfoUpdate
{
    // Only what is given; nothing given is "{}".
    static String toJson(const UserInfoUpdate& user);

    Date dateOfBirth;
    int32_t age = 0;
    AgeGroup ageGroup = AgeGroup::Unset;
    String firstName;
    String lastName;
    Gender gender = Gender::Unset;
    String preferredLanguage;
    String country;
    // Kept with the record, never sent.
    bool commOptIn = false;
    bool thirdPartyCommOptIn = false;
};

} // namespace avuservices
