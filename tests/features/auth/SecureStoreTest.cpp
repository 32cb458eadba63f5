/*
 * Checks that a long value survives a store with small entries, and that storage trouble comes
 * back as a failure instead of a wrong value. The chunked tests write through ChunkedSecureStore
 * and then inspect the MemorySecureStore beneath it, so they see both the value and the entries it
 * was split into. The keychain test runs one key through write, read and a repeated remove.
 */
#include <gtest/gtest.h>

#include "core/platform/SecureStoreChunked.h"
#include "core/platform/SecureStoreKeychain.h"
#include "core/platform/SecureStoreMemory.h"
#include "tests/features/auth/AuthTestSupport.h"

namespace tenvora {
namespace {

using test::wait;

// `entries` has to be declared before `store`: members are initialised in declaration order, and
// `store` is built from `entries`.
struct Chunked {
  std::shared_ptr<MemorySecureStore> entries = std::make_shared<MemorySecureStore>(MemorySecureStore::Options{true, 100});
  ChunkedSecureStore store{entries, 100};
};

TEST(ChunkedSecureStore, ValuesLongerThanAnEntryRoundTripAndLeaveNoStaleParts) {
  Chunked c;
  const std::string longValue(1050, 'x');
  ASSERT_TRUE(wait(c.store.write("k", longValue)).ok());
  EXPECT_EQ(c.entries->entries().size(), 12u);  // manifest + 11 parts
  EXPECT_EQ(wait(c.store.read("k")).value(), longValue);

  // 450 characters need 5 parts of at most 100, plus the manifest: 6 entries. Parts left over from
  // the 11 written before would raise the count.
  const std::string other(450, 'y');
  ASSERT_TRUE(wait(c.store.write("k", other)).ok());
  EXPECT_EQ(c.entries->entries().size(), 6u);
  EXPECT_EQ(wait(c.store.read("k")).value(), other);

  ASSERT_TRUE(wait(c.store.write("k", "short")).ok());
  EXPECT_EQ(c.entries->entries().size(), 1u);
  EXPECT_EQ(wait(c.store.read("k")).value(), "short");

  ASSERT_TRUE(wait(c.store.write("k", longValue)).ok());
  ASSERT_TRUE(wait(c.store.remove("k")).ok());
  EXPECT_TRUE(c.entries->entries().empty());
  EXPECT_EQ(wait(c.store.read("k")).value(), std::nullopt);
}

TEST(ChunkedSecureStore, AValueThatLooksLikeAManifestStaysItself) {
  Chunked c;
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and the c of "chunks" is one.
  const std::string tricky = "\x01" "chunks 3 abc";
  ASSERT_TRUE(wait(c.store.write("k", tricky)).ok());
  EXPECT_EQ(wait(c.store.read("k")).value(), tricky);
}

TEST(ChunkedSecureStore, AMissingPartOrAFailingStoreIsAFailure) {
  Chunked c;
  ASSERT_TRUE(wait(c.store.write("k", std::string(250, 'z'))).ok());
  std::string aPart;
  // 250 characters make 3 parts. The manifest sits under the key itself, so a different key names
  // a part.
  for (const auto& [key, value] : c.entries->entries()) {
    if (key != "k") aPart = key;
  }
  ASSERT_TRUE(wait(c.entries->remove(aPart)).ok());
  EXPECT_EQ(wait(c.store.read("k")).failure().kind, FailureKind::cache);

  c.entries->setFailure("locked");
  EXPECT_EQ(wait(c.store.read("k")).failure(), Failure::cache("locked"));
  EXPECT_EQ(wait(c.store.write("k", "v")).failure(), Failure::cache("locked"));
}

TEST(KeychainSecureStore, RoundTripsWithTheSystemKeychainOrMemory) {
  KeychainSecureStore store(QStringLiteral("TenvoraTests"));
  // Either answer is accepted; it is kept to show in the failure message which kind of storage was
  // in use.
  const bool keychain = wait(store.isKeychainBacked());
  ASSERT_TRUE(wait(store.write("tenvora_test_key", "value")).ok()) << "keychain: " << keychain;
  EXPECT_EQ(wait(store.read("tenvora_test_key")).value(), "value");
  ASSERT_TRUE(wait(store.remove("tenvora_test_key")).ok());
  EXPECT_EQ(wait(store.read("tenvora_test_key")).value(), std::nullopt);
  EXPECT_TRUE(wait(store.remove("tenvora_test_key")).ok());
}

}  // namespace
}  // namespace tenvora
