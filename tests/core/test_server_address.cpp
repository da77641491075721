// What a typed server address means, and that no password reaches the state file.
#include "sync/CSyncState.h"
#include "sync/FirstMerge.h"
#include "sync/ServerAddress.h"
#include <gtest/gtest.h>

using kb::sync::ServerAddress;
using Kind = ServerAddress::Kind;

namespace {

struct AddressCase {
    const char* typed;
    Kind kind;
    const char* url;
    const char* origin;
};

class ServerAddressRule : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressRule, ReadsAsTheUserMeantIt) {
    const AddressCase& c = GetParam();
    const ServerAddress a = kb::sync::ParseServerAddress(c.typed);
    EXPECT_EQ(a.kind, c.kind) << c.typed;
    if (c.kind != Kind::Invalid) {
        EXPECT_EQ(a.url, c.url) << c.typed;
    }
    EXPECT_EQ(kb::sync::OriginOf(c.typed), c.origin) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerAddressRule,
    ::testing::Values(
        // A bare host is https, never plain http.
        AddressCase{"dav.example.org", Kind::Secure, "https://dav.example.org",
                    "https://dav.example.org"},
        AddressCase{" dav.example.org:8443/dav/ ", Kind::Secure,
                    "https://dav.example.org:8443/dav/", "https://dav.example.org:8443"},
        AddressCase{"localhost:5232", Kind::Secure, "https://localhost:5232",
                    "https://localhost:5232"},
        AddressCase{"HTTPS://Dav.Example.org:443/x", Kind::Secure, "https://Dav.Example.org:443/x",
                    "https://dav.example.org"},
        // Plain http: this machine is fine, any other is unencrypted.
        AddressCase{"http://127.0.0.1:5232/", Kind::Loopback, "http://127.0.0.1:5232/",
                    "http://127.0.0.1:5232"},
        AddressCase{"http://127.10.20.30/", Kind::Loopback, "http://127.10.20.30/",
                    "http://127.10.20.30"},
        AddressCase{"http://LOCALHOST/dav", Kind::Loopback, "http://LOCALHOST/dav",
                    "http://localhost"},
        AddressCase{"http://[::1]:8080/", Kind::Loopback, "http://[::1]:8080/",
                    "http://[::1]:8080"},
        AddressCase{"http://dav.example.org:80/", Kind::Plain, "http://dav.example.org:80/",
                    "http://dav.example.org"},
        AddressCase{"http://127.0.0.1.evil.example/", Kind::Plain, "http://127.0.0.1.evil.example/",
                    "http://127.0.0.1.evil.example"},
        AddressCase{"http://128.0.0.1/", Kind::Plain, "http://128.0.0.1/", "http://128.0.0.1"},
        AddressCase{"http://127.0.0.256/", Kind::Plain, "http://127.0.0.256/",
                    "http://127.0.0.256"},
        AddressCase{"http://localhost.evil.example/", Kind::Plain, "http://localhost.evil.example/",
                    "http://localhost.evil.example"},
        AddressCase{"http://[::2]/", Kind::Plain, "http://[::2]/", "http://[::2]"},
        // Credentials never ride in the address; the origin is the server's without them.
        AddressCase{"https://alice:secret@dav.example.org/", Kind::UserInfo,
                    "https://alice:secret@dav.example.org/", "https://dav.example.org"},
        AddressCase{"alice@dav.example.org", Kind::UserInfo, "https://alice@dav.example.org",
                    "https://dav.example.org"},
        AddressCase{"http://localhost:80@evil.example/", Kind::UserInfo,
                    "http://localhost:80@evil.example/", "http://evil.example"},
        // Not an address of an address book server.
        AddressCase{"", Kind::Invalid, "", ""},
        AddressCase{"ftp://dav.example.org/", Kind::Invalid, "", ""},
        AddressCase{"https:///path", Kind::Invalid, "", ""},
        AddressCase{"https://dav.example.org:99999/", Kind::Invalid, "", ""},
        AddressCase{"https://dav example.org/", Kind::Invalid, "", ""},
        AddressCase{"http://127.0.0.1\\@evil.example/", Kind::Invalid, "", ""}));

TEST(SyncStateCredentials, NoPasswordIsWrittenAndTheAccountOutlivesAnotherAddressBook) {
    CSyncState s;
    s.m_strBookUrl = "https://alice:secret@dav.example.org/alice/contacts/";
    s.m_account = {"https://bob:pw@dav.example.org",
                   "bob",
                   "https://bob:pw@dav.example.org/b/",
                   "B",
                   15,
                   "AB:CD"};
    const std::string text = s.Serialize();
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("pw@"), std::string::npos) << text;
    CSyncState back;
    ASSERT_TRUE(back.Parse(text));
    EXPECT_EQ(back.m_account.addressBook, "https://dav.example.org/b/");
    EXPECT_EQ(back.m_account.intervalMinutes, 15);
    EXPECT_EQ(back.m_account.trustedCertificate, "AB:CD");
    back.Clear(); // a sync with another address book starts afresh, for the same account
    EXPECT_EQ(back.m_account.user, "bob");
    EXPECT_TRUE(back.m_strBookUrl.empty());
}

TEST(SyncStateCredentials, AFirstMergeIsAskedNamingBothSides) {
    CSyncState s;
    const std::string url = "https://dav.example.org/a/";
    EXPECT_EQ(kb::sync::FirstMergeQuestion(s, url, 2000, 55, "Family", "dav.example.org"),
              "This book has 2000 contacts and the address book 'Family' on dav.example.org has "
              "55 cards. They have never been synced with each other.\n\nMerge them? Each side "
              "then holds the contacts of both.");
    EXPECT_EQ(kb::sync::FirstMergeQuestion(s, url, 0, 55, "F", "h"), ""); // a plain copy
    s.m_strBookUrl = url;
    s.m_strToken = "t1";
    EXPECT_EQ(kb::sync::FirstMergeQuestion(s, url, 2000, 55, "F", "h"), "");
    EXPECT_NE(kb::sync::FirstMergeQuestion(s, "https://dav.example.org/b/", 1, 1, "B", "h"), "");
}

} // namespace
