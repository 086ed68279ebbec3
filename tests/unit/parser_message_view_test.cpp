/*
 * Checks attachment_bytes, which returns an attachment's bytes by index from a raw message. Also
 * checks read_file_bytes and write_file_bytes and the text of their errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/file_bytes.hpp"
#include "parser/message_view.hpp"

namespace ostrel::parser {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT, so a missing fixture still returns an empty string and the caller's checks fail.
std::string fixture(const std::string& name) {
  auto r = read_file_bytes((fs::path(OSTREL_TEST_DATA) / "mime" / name).string());
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : std::string();
}

TEST(AttachmentBytes, ContentsByIndex) {
  std::string mixed = fixture("attachments_disposition.eml");
  EXPECT_EQ(*attachment_bytes(mixed, 0), "note body");
  EXPECT_EQ(*attachment_bytes(mixed, 1), "%PDF-1.4\n");
  // Index 4 is out of range here, and a message with no attachments rejects even index 0.
  EXPECT_EQ(attachment_bytes(mixed, 4).error().text(), "parse: attachment index 4 out of range");
  EXPECT_EQ(attachment_bytes(fixture("single_plain.eml"), 0).error().text(),
            "parse: attachment index 0 out of range");
  EXPECT_EQ(attachment_bytes("no message here", 0).error().text(),
            "parse: the MIME parser returned no message");
}

TEST(AttachmentBytes, AttachedMessageIsItsRawBytes) {
  std::string raw = fixture("attached_rfc822.eml");
  auto inner = attachment_bytes(raw, 0);
  ASSERT_TRUE(inner.ok());
  EXPECT_TRUE(inner->starts_with("From: inner@example.org\r\n"));
  EXPECT_TRUE(inner->ends_with("--in--"));
  // An attached message comes back as its exact bytes from the outer message, so it is found as a
  // substring.
  EXPECT_NE(raw.find(*inner), std::string::npos);
}

TEST(FileBytes, WriteReplacesAndReportsOsErrors) {
  // The process id keeps the folder apart from concurrent runs.
  fs::path dir = fs::temp_directory_path() / ("ostrel-fb-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "a.bin").string();
  ASSERT_TRUE(write_file_bytes(path, std::string("long contents")).ok());
  // A shorter write replaces the longer contents entirely. The NUL survives because the string is
  // built with length 3.
  ASSERT_TRUE(write_file_bytes(path, std::string("x\0y", 3)).ok());
  EXPECT_EQ(*read_file_bytes(path), std::string("x\0y", 3));
  auto missing = write_file_bytes((dir / "no" / "such" / "f").string(), "x");
  ASSERT_FALSE(missing.ok());
  // The error text carries the OS message and its error number.
  EXPECT_EQ(missing.error().text(), "io: No such file or directory (os error 2)");
  EXPECT_EQ(read_file_bytes((dir / "none").string()).error().kind, ErrorKind::Io);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ostrel::parser
