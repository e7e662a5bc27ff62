/*
 * Runs the entity client against a fake of the services and of the storage provider, and checks
 * both what the caller gets and what was sent. Most tests set a reply for a method and path, start
 * a call, wait for its result and then read the fake's recorded requests. The EntityRecords tests
 * need no log-in and exercise only the JSON reading and the splitting of uploads. Replies and
 * records belong to the one shared fake, so tests that count requests compare with an earlier
 * count, use a path of their own or reset it first.
 */
#include "avuservices/core/facade.hpp"
#include "avuservices/entities/entityClient.hpp"
#include "avuservices/entities/extendedStorageJobs.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/testSupport/servicesFake.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace avuservices::entitiesTest
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
// Handed out in the session answer at log-in and expected again in the Authorization header of the
// searches.
const std::string kTicket = Fixture::secret("entity-ticket");
const char kEntityId[] = "e1e1e1e1-1111-2222-3333-444444444444";
const char kOtherProfile[] = "7c7c7c7c-1111-2222-3333-444444444444";
// Well formed but not a valid space id: the create test expects it to be replaced by the
// configured space.
const char kZeroGuid[] = "00000000-0000-0000-0000-000000000000";

// Payload bytes the fake hands back unchanged (its texts are UTF-8, so ASCII only).
ByteBuffer payload(size_t size)
{
    ByteBuffer bytes(size);
    // The pattern shows chunks that are lost, repeated or swapped: 8192 is 315 * 26 + 2, so the
    // second chunk of 8192 starts with 'c' and not with 'a'.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

std::string asString(const ByteBuffer& bytes)
{
    return std::string(bytes.data(), bytes.size());
}

// Starts each test with a logged-in player, since the client's operations fail at once with 258
// without a session.
class Entities : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The log-in is skipped when the base set-up left no library. A failed log-in is fatal, so
        // the test body does not run on a player who is not logged in.
        if (m_library)
        {
            ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
        }
    }

    EntityClient& client() { return *m_facade->getEntityClient(); }

    // An address of the fake standing for the storage provider.
    static std::string storageUrl(const std::string& name, const char* scheme = "https")
    {
        // Storage lives on the same fake host as the services, under /storage/, so its requests
        // show up in the same records. The scheme can be changed to "http" to get an address the
        // client must refuse.
        return std::string(scheme) + "://" + ServicesFake::get().host() + "/storage/" + name;
    }
    static std::string storageObject(const std::string& name, const char* scheme = "https")
    {
        // Reading and writing share one address, so one name serves both the upload and the
        // download tests; replies are told apart by the method.
        return R"({"provider":"s3","getURL":)" + jsonQuote(storageUrl(name, scheme)) + R"(,"putURL":)" +
               jsonQuote(storageUrl(name, scheme)) + "}";
    }
    // The service's form of an entity, with the storage object when given.
    static std::string entityAnswer(const std::string& storage = "", const std::string& name = "castle")
    {
        // The storage argument is inserted as raw JSON and must be a complete object, while the
        // name is quoted and escaped here. An empty storage leaves the field out altogether, which
        // is how an entity without storage looks.
        return std::string(R"({"entityId":")") + kEntityId + R"(","profileId":")" + kProfileId +
               R"(","spaceId":")" + kSpaceId + R"(","type":"save","name":)" + jsonQuote(name) +
               R"(,"tags":["t1"],"obj":{"hp":3},"revision":2)" +
               (storage.empty() ? "" : ",\"extendedStorage\":" + storage) + "}";
    }
    static Entity stored(const std::string& storage = "")
    {
        // Builds the entity through the same parser the client's answers go through, so it carries
        // kEntityId, revision 2 and the storage addresses just as a fetched one would.
        Entity entity;
        EXPECT_TRUE(entity.parseJson(JsonReader(String(entityAnswer(storage).c_str()))));
        return entity;
    }
    static std::string createPath() { return std::string("/v1/profiles/") + kProfileId + "/entities"; }
    static std::string entityPath() { return std::string("/v1/all_profiles/entities/") + kEntityId; }
};

TEST(EntityRecords, ReadingKeepsWhatWasThereAndNamesWhatWasNot)
{
    testing::LibraryScope library;
    Entity entity;
    EXPECT_TRUE(entity.parseJson(JsonReader(String(
        R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","spaceId":"5a5a5a5a-1111-2222-3333-444444444444",)"
        R"("type":"t","name":"n","tags":["a",3,"b"],"obj":{"k":[1,2]},"revision":4,)"
        R"("extendedStorage":{"provider":"S3","getURL":"https://s/g"}})"))));
    EXPECT_EQ(text(entity.obj), R"({"k":[1,2]})");
    // The number 3 among the tags is skipped without failing the entity, so two of the three items
    // remain.
    EXPECT_EQ(entity.tags.size(), 2u);
    EXPECT_EQ(entity.revision, 4);
    EXPECT_TRUE(entity.hasExtendedStorage()) << "the provider's letter case does not matter";

    struct Case
    {
        const char* json;
        const char* missing;
    };
    // Each of the first three texts spoils one field: an id that is not a GUID, data that is an
    // array instead of an object, and no revision. The last is not an object at all, so no field
    // can be found.
    const Case cases[] = {
        {R"({"entityId":"not-a-guid","spaceId":"5a5a5a5a-1111-2222-3333-444444444444","type":"t","name":"n",)"
         R"("tags":[],"obj":{},"revision":1})",
         "EntityId field was not found or invalid"},
        {R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","spaceId":"5a5a5a5a-1111-2222-3333-444444444444",)"
         R"("type":"t","name":"n","tags":[],"obj":[1],"revision":1})",
         "JsonData field was not found"},
        {R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","spaceId":"5a5a5a5a-1111-2222-3333-444444444444",)"
         R"("type":"t","name":"n","tags":[],"obj":{}})",
         "Revision field was not found"},
        {R"(["not","an","object"])", "Name field was not found"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a message left by the case before cannot satisfy the checks.
        library.lines().clear();
        Entity partial;
        EXPECT_FALSE(partial.parseJson(JsonReader(String(c.json)))) << c.json;
        EXPECT_TRUE(library.lines().contains(c.missing)) << c.json;
        EXPECT_TRUE(library.lines().contains("The provided JSON has an unexpected format: "));
    }

    // Another provider is no storage; a storage object without its get address is refused.
    Entity other;
    // The return value is not checked, because this text has none of the fields the cases above
    // show to be required; only the storage part matters here.
    other.parseJson(JsonReader(String(R"({"extendedStorage":{"provider":"azure","getURL":"https://s/g"}})")));
    EXPECT_FALSE(other.hasExtendedStorage());
    library.lines().clear();
    ExtendedStorageInfo storage;
    EXPECT_FALSE(storage.parseJson(JsonReader(String(R"({"provider":"s3"})"))));
    EXPECT_TRUE(library.lines().contains("The JSON object parsed is not valid: {\"provider\":\"s3\"}"));
    EXPECT_TRUE(library.lines().contains("Expected object format: {\"provider\":\"string (mandatory)\""));
}

TEST(EntityRecords, BufferedUploadsGoOutInChunksOf8192)
{
    const ByteBuffer bytes = payload(20000);
    ChunkFeeder feeder(bytes);
    std::vector<int32_t> sizes;
    for (int i = 0; i < 5; ++i)
    {
        const HttpBuffer chunk = feeder.next();
        // After next() the sent count already includes the chunk, so taking its size off gives the
        // chunk's start: for the third one, 20000 - 3616 = 16384. The chunk must point into the
        // caller's buffer and not into a copy.
        EXPECT_EQ(chunk.data, bytes.data() + std::min<size_t>(feeder.getSent() - chunk.size, bytes.size()));
        sizes.push_back(chunk.size);
    }
    // 8192 + 8192 + 3616 = 20000. Past the end each further call gives size 0, so asking again is
    // harmless.
    EXPECT_EQ(sizes, (std::vector<int32_t>{8192, 8192, 3616, 0, 0}));
    const ByteBuffer none;
    ChunkFeeder empty(none);
    EXPECT_EQ(empty.next().size, 0);
}

TEST(EntityRecords, MutatedAnswersReadWithoutHarm)
{
    testing::LibraryScope library(LogLevel::Error);
    const std::string seed =
        R"({"entityId":"e1e1e1e1-1111-2222-3333-444444444444","spaceId":"5a5a5a5a-1111-2222-3333-444444444444",)"
        R"("profileId":"7b7b7b7b-1111-2222-3333-444444444444","type":"t","name":"n","tags":["a","b"],)"
        R"("obj":{"k":[1,{"x":"y"}]},"revision":4,"extendedStorage":{"provider":"s3","getURL":"https://s/g",)"
        R"("headURL":"https://s/h","putURL":"https://s/p","deleteURL":"https://s/d"}})";
    // A fixed seed gives the same random sequence in each run, so a failing round can be repeated.
    std::mt19937 random(115);
    for (int round = 0; round < 2000; ++round)
    {
        const std::string mutated = testing::mutateText(seed, random, testing::kJsonMutationAlphabet);
        const JsonReader reader(String(mutated.c_str()));
        Entity entity;
        if (entity.parseJson(reader))
        {
            // A mutated text may be accepted or refused; what must hold is that an accepted entity
            // has a valid id.
            EXPECT_TRUE(entity.entityId.isValid());
        }
        ExtendedStorageInfo storage;
        // After a mutation the field may be missing or of another type, so this also feeds the
        // storage reader values that are no object. Its result is free; it only has to return.
        storage.parseJson(reader["extendedStorage"]);
    }
}

TEST_F(Entities, ClientRefusesWrongCallsBeforeAnyJob)
{
    // A space id narrows a search but does not count as a search field, so this filter is refused
    // as if it were empty.
    EntitySearchFilter spaceOnly;
    spaceOnly.spaceId = Guid(String(kSpaceId));
    EntitySearchFilter named;
    named.name = "castle";
    const Entity withStorage = stored(storageObject("s1"));
    const Entity without = stored();
    const HttpStreamContext context;
    struct Case
    {
        const char* what;
        // The operations return results of different types; converting each to the common base
        // lets one table hold them all. The calls capture the locals above by reference, so the
        // table must not outlive them.
        std::function<AsyncResultBase()> start;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"space search with a space id only",
         [&]
         { return client().searchSpaceEntities({Guid(String(kSpaceId))}, spaceOnly, ResultRange(0, 10)); },
         1536, "Invalid Filter, enter at least 1 field"},
        {"own profile search with a space id only",
         [&] { return client().searchProfileEntities(spaceOnly, ResultRange(0, 10)); }, 1536,
         "Invalid Filter, enter at least 1 field"},
        {"profile search without profiles",
         [&] { return client().searchProfileEntities(List<Guid>(), named, ResultRange(0, 10)); }, 1536,
         "Invalid Filter or profiles list, enter at least 1 item"},
        {"storage added twice",
         [&] { return client().createExtendedStorage(withStorage, ExtendedStorageS3, payload(10)); }, 1539,
         "The entity already have extended storage capacity."},
        {"storage of no provider, buffer",
         [&] { return client().createExtendedStorage(without, ExtendedStorageNone, payload(10)); }, 1539,
         "Cannot create a null extended storage. A extended storage provider should be defined."},
        {"storage of no provider, stream",
         [&] { return client().createExtendedStorage(without, ExtendedStorageNone, context, 10); }, 1539,
         "Cannot create a null extended storage. An extended storage provider should be defined."},
        {"storage removed where there is none", [&] { return client().deleteExtendedStorage(without); }, 1539,
         "The entity doesn't have extended storage capacity."},
        {"storage read where there is none", [&] { return client().requestExtendedStorage(without); }, 1539,
         "The entity doesn't have extended storage capacity"},
        {"storage written where there is none",
         [&] { return client().updateExtendedStorage(without, payload(3)); }, 1539,
         "The entity doesn't have extended storage capacity."},
    };
    const size_t before = ServicesFake::get().records().size();
    for (const Case& c : cases)
    {
        const AsyncResultBase result = c.start();
        // Checked without waiting: the refusal has to be in the result when the call returns.
        EXPECT_TRUE(result.hasFailed()) << c.what;
        EXPECT_EQ(result.getError().code, c.code) << c.what;
        EXPECT_EQ(text(result.getError().message), c.message) << c.what;
    }
    // An unchanged record count shows that none of the refused calls reached the services.
    EXPECT_EQ(ServicesFake::get().records().size(), before);

    // A third operation while two run fails at once with 7.
    ServicesFake::get().setReply("GET", entityPath(), {200, entityAnswer(), "", 800});
    // The reply set above is held back, so these two are still running when the third call is
    // made. The limit counts running operations, even when they ask for the same entity.
    AsyncResult<Entity> first = client().requestProfileEntity(Guid(String(kEntityId)));
    AsyncResult<Entity> second = client().requestProfileEntity(Guid(String(kEntityId)));
    EXPECT_EQ(client().requestProfileEntity(Guid(String(kEntityId))).getError().code, 7);
    // Both are waited for before the log-out, so the next part starts with nothing running and
    // cannot fail with 7 instead of 258.
    EXPECT_TRUE(waited(first).hasSucceeded());
    EXPECT_TRUE(waited(second).hasSucceeded());

    // Logged out, every operation fails at once with 258.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    const AsyncResult<Entity> loggedOut = client().requestSpaceEntity(Guid(String(kEntityId)));
    EXPECT_EQ(loggedOut.getError().code, 258);
    EXPECT_EQ(text(loggedOut.getError().message), "The player is not logged in to AvuServices.");
}

TEST_F(Entities, SearchAddressesAndAnswers)
{
    // Two good entities around one that lacks its revision.
    const std::string bad = entityAnswer().replace(entityAnswer().find(",\"revision\":2"), 13, "");
    // The 13 characters cut out above are exactly the text ,"revision":2 with its leading comma,
    // so the JSON stays well formed. The answer still says 3 in total, while the caller is to get
    // the 2 readable entities.
    const std::string answer = "{\"entities\":[" + entityAnswer("", "one") + "," + bad + "," +
                               entityAnswer("", "two") + "],\"total\":3}";
    EntitySearchFilter tagged;
    tagged.tags = testing::textList({"tag1"});
    EntitySearchFilter named;
    // The & must be sent as %26, or it would end the name and start another query parameter.
    named.name = "a&b";
    struct Case
    {
        std::function<AsyncResult<List<Entity>>()> search;
        std::string path;
    };
    // The address depends on the profiles given: one goes into the path, several go to
    // all_profiles with a profileIds list, and none means the player's own profile. The second
    // number of a range is a count and not an end: ResultRange(5, 20) becomes offset=5&limit=20.
    const Case cases[] = {
        {[&] { return client().searchSpaceEntities({Guid(String(kSpaceId))}, tagged, ResultRange(0, 10)); },
         std::string("/v1/spaces/") + kSpaceId + "/entities?tags=tag1&offset=0&limit=10"},
        {[&] {
             return client().searchProfileEntities({Guid(String(kOtherProfile))}, tagged, ResultRange(5, 20));
         },
         std::string("/v1/profiles/") + kOtherProfile + "/entities?tags=tag1&offset=5&limit=20"},
        {[&]
         {
             return client().searchProfileEntities({Guid(String(kProfileId)), Guid(String(kOtherProfile))},
                                                   named, ResultRange(0, 10));
         },
         std::string("/v1/all_profiles/entities?name=a%26b&profileIds=") + kProfileId + "," + kOtherProfile +
             "&offset=0&limit=10"},
        {[&] { return client().searchProfileEntities(named, ResultRange(0, 1)); },
         std::string("/v1/profiles/") + kProfileId + "/entities?name=a%26b&offset=0&limit=1"},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", c.path, {200, answer});
        const AsyncResult<List<Entity>> result = waited(c.search());
        ASSERT_TRUE(result.hasSucceeded()) << c.path << " " << text(result.getError().message);
        // The entity without a revision is dropped and the order of the others is kept.
        ASSERT_EQ(result.getResult().size(), 2u) << c.path;
        EXPECT_EQ(text(result.getResult().front().name), "one");
        EXPECT_EQ(text(result.getResult().back().name), "two");
        // Records are looked up by the full address with its query, so finding exactly one also
        // proves the order and the escaping of the parameters.
        const std::vector<FakeRequest> sent = ServicesFake::get().records("GET", c.path);
        ASSERT_EQ(sent.size(), 1u) << c.path;
        EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + kTicket);
    }
    EXPECT_TRUE(m_library->lines().contains("Unexpected Entity Json format, ignoring it: "));

    // An answer without the list fails with 6.
    ServicesFake::get().setReply("GET", cases[0].path, {200, R"({"items":[]})"});
    // An unreadable item is skipped, but a missing list fails the whole search. The reply replaces
    // the one set for this address in the loop.
    EXPECT_EQ(waited(cases[0].search()).getError().code, 6);
}

TEST_F(Entities, CreateUpdateAndDeleteBodiesAndErrors)
{
    // The space: the entity's own when valid, else the configured one.
    const struct
    {
        const char* given;
        const char* sent;
    } spaces[] = {{"", kSpaceId}, {kZeroGuid, kSpaceId}, {kOtherProfile, kOtherProfile}};
    // The answer is the same for each space, so the choice of space can only be checked in the
    // body sent.
    ServicesFake::get().setReply("POST", createPath(), {200, entityAnswer()});
    for (const auto& space : spaces)
    {
        Entity entity;
        entity.name = "castle";
        entity.spaceId = Guid(String(space.given));
        entity.obj = R"({"hp":3})";
        // No provider and an empty buffer ask for a create without storage, so the operation ends
        // with the one POST.
        const AsyncResult<Entity> result =
            waited(client().createProfileEntity(entity, ExtendedStorageNone, ByteBuffer()));
        ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
        EXPECT_EQ(text(result.getResult().entityId.getText()), kEntityId);
        // Earlier rounds posted to the same path, so the newest record is the one of this round.
        const FakeRequest sent = ServicesFake::get().records("POST", createPath()).back();
        EXPECT_NE(sent.body.find(std::string("\"spaceId\":\"") + space.sent + "\""), std::string::npos)
            << sent.body;
        EXPECT_NE(sent.body.find(std::string("\"profileId\":\"") + kProfileId + "\""), std::string::npos);
    }

    // Data that is not JSON: no "obj" in the create, an empty object in the update.
    Entity broken = stored();
    // The remaining fields stay valid, so the bad data alone decides what happens. It does not
    // fail either call; it is left out or replaced.
    broken.obj = "{not json";
    ASSERT_TRUE(
        waited(client().createProfileEntity(broken, ExtendedStorageNone, ByteBuffer())).hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("POST", createPath()).back().body.find("\"obj\""),
              std::string::npos);
    ServicesFake::get().setReply("PUT", entityPath(), {200, entityAnswer()});
    ASSERT_TRUE(waited(client().updateProfileEntity(broken)).hasSucceeded());
    // The update carries the revision the entity was read with, here 2 from stored().
    EXPECT_NE(ServicesFake::get().records("PUT", entityPath()).back().body.find("\"obj\":{},\"revision\":2"),
              std::string::npos);

    // The error text starts with the name of the job and of its handler, and the messages are
    // compared whole, so renaming either shows up here.
    const std::string handler = "JobCreateProfileEntity/avuservices::EntityErrorHandler::handleErrorImpl: "
                                "Failed reason: ";
    struct Case
    {
        int status;
        int serverCode;
        int32_t code;
        std::string message;
    };
    // The HTTP status alone is not enough: both 409 rows differ only in the server code, 1011
    // giving 1538 and 1012 giving 1536, and keep the server's text "taken". For 413 and 403 a
    // fixed text takes its place.
    const Case cases[] = {
        {413, 1, 1537,
         handler + "The entity requested is too large. Maximum size allowed on the server is 8KB."},
        {409, 1011, 1538, handler + "taken"},
        {409, 1012, 1536, handler + "taken"},
        {403, 1, 1542, handler + "The current space has reached the maximum number of entities."},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("POST", createPath(),
                                     {c.status, errorAnswer(c.serverCode, c.status, "taken")});
        const AsyncResult<Entity> result =
            waited(client().createProfileEntity(stored(), ExtendedStorageNone, ByteBuffer()));
        EXPECT_EQ(result.getError().code, c.code) << c.status;
        EXPECT_EQ(text(result.getError().message), c.message);
    }
    ServicesFake::get().setReply("PUT", entityPath(), {404, errorAnswer(1, 404)});
    // Unlike the create errors in the table, a 404 to an update ends as 95.
    EXPECT_EQ(waited(client().updateProfileEntity(stored())).getError().code, 95);

    // Any success status deletes, whatever the body.
    for (const int status : {200, 202, 204})
    {
        // A 204 has no body by definition, so it gets an empty one; the others get text that would
        // fail if it were parsed.
        ServicesFake::get().setReply("DELETE", entityPath(), {status, status == 204 ? "" : "not json"});
        const AsyncResult<void> removed = waited(client().deleteProfileEntity(Guid(String(kEntityId))));
        EXPECT_TRUE(removed.hasSucceeded()) << status;
        // A result that succeeded still has an error record, with the text "OK".
        EXPECT_EQ(text(removed.getError().message), "OK");
    }
}

TEST_F(Entities, CreatedStorageReceivesThePayload)
{
    const ByteBuffer bytes = payload(20000);
    ServicesFake::get().setReply("POST", createPath(), {200, entityAnswer(storageObject("new"))});
    ServicesFake::get().setReply("PUT", "/storage/new", {200, ""});
    // Two requests follow each other: the POST creates the entity, and its answer names the
    // address the payload is then PUT to.
    AsyncResult<Entity> result = waited(client().createProfileEntity(stored(), ExtendedStorageS3, bytes));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
    EXPECT_TRUE(result.getResult().hasExtendedStorage());
    const std::vector<FakeRequest> uploads = ServicesFake::get().records("PUT", "/storage/new");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].body.size(), 20000u);
    // The bodies are compared inside EXPECT_TRUE, so a mismatch does not print 20000 bytes twice.
    EXPECT_TRUE(uploads[0].body == asString(bytes));
    // The full length is announced up front, although the feeder hands the payload out in chunks
    // of 8192 bytes.
    EXPECT_EQ(uploads[0].header("Content-Length"), "20000");
    // The provider gets none of the services' headers.
    for (const auto& [name, value] : uploads[0].headers)
    {
        // Header names are case-insensitive in HTTP, so the name is lowered before it is compared.
        EXPECT_NE(testing::text(String(name.c_str()).toLower()), "authorization");
        // rfind with position 0 can only match at the very start, so a result of 0 means the name
        // begins with "Avu-".
        EXPECT_NE(name.rfind("Avu-", 0), 0u) << name;
    }
    // The create request names just the provider; the addresses to use come back in the answer.
    EXPECT_NE(ServicesFake::get()
                  .records("POST", createPath())
                  .back()
                  .body.find(R"("extendedStorage":{"provider":"s3"})"),
              std::string::npos);

    // An answer without the storage: 1541, nothing uploaded.
    ServicesFake::get().reset();
    ServicesFake::get().setReply("POST", createPath(), {200, entityAnswer()});
    result = waited(client().createProfileEntity(stored(), ExtendedStorageS3, bytes));
    EXPECT_EQ(result.getError().code, 1541);
    // The successful upload above went to this same path, so the list can only be empty because
    // the fake was reset in between.
    EXPECT_TRUE(ServicesFake::get().records("PUT", "/storage/new").empty());

    // A provider that drops the upload: 1540, and the created entity all the same.
    ServicesFake::get().setReply("POST", createPath(), {200, entityAnswer(storageObject("dropped"))});
    ServicesFake::get().setReply("PUT", "/storage/dropped", {200, "", "drop"});
    result = waited(client().createProfileEntity(stored(), ExtendedStorageS3, bytes));
    EXPECT_EQ(result.getError().code, 1540);
    // The failed result still holds the entity, because the create had succeeded before the upload
    // broke. Code that looks only at the error would lose the id of an entity that now exists.
    EXPECT_EQ(text(result.getResult().entityId.getText()), kEntityId);

    // A plain HTTP storage address: 1540 and nothing sent there.
    ServicesFake::get().setReply("POST", createPath(), {200, entityAnswer(storageObject("plain", "http"))});
    // The entity is created as before; only the scheme of the storage address differs, and the
    // client refuses it before sending a byte of the payload.
    result = waited(client().createProfileEntity(stored(), ExtendedStorageS3, bytes));
    EXPECT_EQ(result.getError().code, 1540);
    EXPECT_TRUE(ServicesFake::get().records("PUT", "/storage/plain").empty());
}

TEST_F(Entities, StorageAddedToAnEntityAndRemoved)
{
    const ByteBuffer bytes = payload(100);
    ServicesFake::get().setReply("PUT", entityPath(), {200, entityAnswer(storageObject("added"))});
    ServicesFake::get().setReply("PUT", "/storage/added", {500, ""});
    // The entity is updated first and the upload comes second, so a failing provider leaves an
    // entity whose storage entry exists without its data, as the message says.
    const AsyncResult<Entity> failed =
        waited(client().createExtendedStorage(stored(), ExtendedStorageS3, bytes));
    EXPECT_EQ(failed.getError().code, 101) << "500 is the common mapping's 101";
    EXPECT_EQ(text(failed.getError().message),
              "The extended storage entry was added to the entity, but the data couldn't be uploaded to the "
              "external storage provider.");
    ServicesFake::get().setReply("PUT", "/storage/added", {200, ""});
    // The second try starts again from an entity without storage, since one that already has it
    // would be refused with 1539.
    const AsyncResult<Entity> added =
        waited(client().createExtendedStorage(stored(), ExtendedStorageS3, bytes));
    ASSERT_TRUE(added.hasSucceeded()) << text(added.getError().message);
    // The failed try was recorded at this path too, so the last upload is the one to compare.
    EXPECT_TRUE(ServicesFake::get().records("PUT", "/storage/added").back().body == asString(bytes));

    ServicesFake::get().setReply("PUT", entityPath(), {200, entityAnswer()});
    // Uses the entity returned by the call above: it has the storage entry, without which the
    // removal is refused before any request.
    const AsyncResult<Entity> removed = waited(client().deleteExtendedStorage(added.getResult()));
    ASSERT_TRUE(removed.hasSucceeded());
    EXPECT_FALSE(removed.getResult().hasExtendedStorage());
    // Storage is removed by an ordinary update of the entity whose body leaves the storage field
    // out.
    EXPECT_EQ(ServicesFake::get().records("PUT", entityPath()).back().body.find("extendedStorage"),
              std::string::npos);
}

TEST_F(Entities, DownloadsFillTheirSizeOrStopAtTheCap)
{
    const std::string object(30000, 'z');
    ServicesFake::get().setReply("GET", "/storage/full", {200, object});
    const AsyncResult<ByteBuffer> full =
        waited(client().requestExtendedStorage(stored(storageObject("full"))));
    ASSERT_TRUE(full.hasSucceeded()) << text(full.getError().message);
    EXPECT_EQ(full.getResult().size(), object.size());
    EXPECT_EQ(full.getResult().capacity(), object.size()) << "reserved once at the announced size";
    EXPECT_TRUE(asString(full.getResult()) == object);

    // The stream form fills the caller's context.
    HttpStreamContext context;
    AsyncResult<void> streamed = client().requestExtendedStorage(stored(storageObject("full")), context);
    // Owns the memory behind the raw pointers given to the context, so it must stay alive until
    // the transfer has ended.
    std::list<std::vector<char>> buffers;
    std::string received;
    auto serve = [&]
    {
        // Handles all waiting notifications in one go; 0 means there are none left.
        for (int32_t type = context.getNotification(); type != 0; type = context.getNotification())
            if (type == HttpStreamNotification::WaitingForBuffer)
            {
                // A new buffer is added at each request and none is reused. The 30000 bytes need
                // at least eight of them, since 7 * 4096 = 28672 leaves 1328 over.
                buffers.emplace_back(4096);
                context.pushBuffer(HttpBuffer{buffers.back().data(), 4096, 0});
            }
            else if (type == HttpStreamNotification::BufferReady)
            {
                const HttpBuffer buffer = context.popBuffer();
                // Only the processed bytes count: a buffer may come back partly filled, and taking
                // its whole size would add bytes that were never received.
                received.append(buffer.data, static_cast<size_t>(buffer.processed));
            }
    };
    // The bound of 4000 rounds with 5 ms of sleep each ends the test after some 20 seconds if the
    // transfer never finishes.
    for (int round = 0; round < 4000 && !streamed.isFinal(); ++round)
    {
        serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Buffers can become ready between the last round and the moment the result turned final, so
    // the notifications are drained once more before the text is compared.
    serve();
    EXPECT_TRUE(streamed.hasSucceeded()) << text(streamed.getError().message);
    EXPECT_TRUE(received == object);

    // Missing at the provider: 1540 with the hint.
    ServicesFake::get().setReply("GET", "/storage/gone", {404, "no such key"});
    const AsyncResult<ByteBuffer> gone =
        waited(client().requestExtendedStorage(stored(storageObject("gone"))));
    EXPECT_EQ(gone.getError().code, 1540);
    EXPECT_NE(text(gone.getError().message).find("For instance, the amazon bucket could be missing."),
              std::string::npos);

    // Larger than the cap, announced or received: cancelled with 1540, nothing kept.
    client().setMaxDownloadBytes(1000);
    // The body is a single byte but the announced size is 1 << 30, far over the cap of 1000, so
    // the announcement alone has to stop this download.
    ServicesFake::get().setReply("GET", "/storage/huge", {200, "x", "oversized", 0, 5, int64_t(1) << 30});
    const AsyncResult<ByteBuffer> huge =
        waited(client().requestExtendedStorage(stored(storageObject("huge"))));
    EXPECT_EQ(huge.getError().code, 1540);
    EXPECT_TRUE(huge.getResult().empty());
    // The same 30000-byte object was downloaded whole before the cap was set; now it fails and no
    // partial data is handed out.
    const AsyncResult<ByteBuffer> capped =
        waited(client().requestExtendedStorage(stored(storageObject("full"))));
    EXPECT_EQ(capped.getError().code, 1540);
    EXPECT_TRUE(capped.getResult().empty());
}

TEST_F(Entities, TransferCancelledMidStreamEndsCleanly)
{
    ServicesFake::get().setReply("GET", "/storage/slow", {200, std::string(40000, 's'), "stall", 0, 3});
    AsyncResult<ByteBuffer> download = client().requestExtendedStorage(stored(storageObject("slow")));
    // The answer is delayed, so the upload cannot finish before it is cancelled.
    ServicesFake::get().setReply("PUT", "/storage/slowput", {200, "", "", 2000});
    AsyncResult<void> upload =
        client().updateExtendedStorage(stored(storageObject("slowput")), payload(50000));
    // Cancelled while both are under way: each request has reached the provider, whose answers
    // stall and wait.
    ASSERT_TRUE(testing::eventually(
        []
        {
            return !ServicesFake::get().records("GET", "/storage/slow").empty() &&
                   !ServicesFake::get().records("PUT", "/storage/slowput").empty();
        }));
    // Makes sure the cancelling below meets running transfers; on a finished result it would prove
    // nothing.
    EXPECT_FALSE(download.isFinal());
    EXPECT_FALSE(upload.isFinal());
    download.cancel();
    upload.cancel();
    // Read straight after cancel() without waiting, so the result has to turn cancelled at once
    // and not when the provider finally answers.
    EXPECT_TRUE(download.isCanceled());
    EXPECT_TRUE(upload.isCanceled());
}

TEST_F(Entities, SwitchedOffServiceSendsNothing)
{
    // The set-up has already logged in with the service on. The switches come with the answers to
    // a log-in, so the player logs out and in again to get the new ones.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    ASSERT_TRUE(logIn(sessionAnswer(kTicket), configurationAnswer(allSwitches({"Entities"}))));
    // Forgets the requests of the log-in, so the empty record list at the end covers just the
    // switched-off call.
    ServicesFake::get().reset();
    const AsyncResult<Entity> result = waited(client().requestProfileEntity(Guid(String(kEntityId))));
    // The call fails with its own code 2, which tells a switched-off service from a missing
    // session (258) or too many running operations (7).
    EXPECT_EQ(result.getError().code, 2);
    EXPECT_EQ(text(result.getError().message),
              "Entities feature/service shut down by feature switch. Skipping the request.");
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

} // namespace
} // namespace avuservices::entitiesTest
