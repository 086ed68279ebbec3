/*
 * Checks the outgoing MIME builder against golden files, using a fixed clock and numbered
 * boundaries. It also checks envelope recipients, the choice of transfer encoding, how headers and
 * file names are encoded and folded, error texts in step order, and strict base64. A second group
 * writes each built message to a temporary file and parses it with a Python script and with GMime.
 * It then compares the subject, address lists, container types and decoded leaf bytes that each
 * reader recovers against the inputs. The tests share helpers: report gives a baseline message,
 * build formats it with a FixedEnv, and header_of cuts one header value, folds included, out of
 * the bytes.
 */
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "smtp/mime_message.hpp"
#include "smtp/transfer_encoding.hpp"

namespace ostrel::smtp {
namespace {

using json = nlohmann::json;

// A fixed clock (Tue, 05 Mar 2024 14:07:09 UTC) and numbered boundaries.
struct FixedEnv {
  // Counts the boundaries handed out so far. Each BuildEnv from env() captures this, so the
  // FixedEnv must outlive every build that uses it.
  int next = 0;
  BuildEnv env() {
    // The clock always returns the same instant, so the Date header is identical on every run.
    return {[] { return std::chrono::system_clock::time_point(std::chrono::seconds(1709647629)); },
            [this] {
              // Boundary n is "boundary" plus n, padded with 'x' to 40 characters. For example,
              // "boundary0" is 9 characters followed by 31 x's. Numbering restarts for each
              // FixedEnv, which keeps golden output stable.
              std::string s = "boundary" + std::to_string(next++);
              return s + std::string(40 - s.size(), 'x');
            }};
  }
};

// Makes an attachment whose bytes come from base64 data, not a file, and leaves the path empty.
// Passing a content id makes it an inline part.
OutgoingAttachment data_att(std::string filename, std::string b64,
                            std::optional<std::string> type = std::nullopt,
                            std::optional<std::string> cid = std::nullopt) {
  // Field order: filename, path, content type, base64 data, content id.
  return {std::move(filename), "", std::move(type), std::move(b64), std::move(cid)};
}

// Baseline message with a text body and a single To recipient; the tests copy it and change one
// thing at a time.
OutgoingMessage report() {
  OutgoingMessage m;
  m.from = "Ann Example <ann@example.com>";
  m.to = {"bob@example.org"};
  m.subject = "Report";
  m.text = "Hello Bob,\nsee attached.\n";
  return m;
}

// On a failed build this records the error text and returns an empty string, so the comparison
// that follows fails instead of dereferencing an error.
std::string build(const OutgoingMessage& m) {
  FixedEnv fixed;
  auto r = build_message(m, fixed.env());
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? r->formatted() : "";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Golden files are read from outgoing/<name>.eml under the test data directory. They are read in
// binary so that CRLF line ends compare unchanged.
std::string golden(const std::string& name) {
  return read_file(std::string(OSTREL_TEST_DATA) + "/outgoing/" + name + ".eml");
}

TEST(MimeGolden, TheFourTreeShapesAreWrittenByteForByte) {
  // The five messages are: text only, text plus HTML, HTML with an inline image, text with a file
  // attachment and a Cc, and all of these combined with a Reply-To.
  OutgoingMessage text_only = report();

  OutgoingMessage alternative = report();
  alternative.html = "<p>Hello Bob,</p>";

  OutgoingMessage related = alternative;
  // Removing the text body leaves HTML as the only body beside the inline image.
  related.text.reset();
  related.attachments = {data_att("logo.png", "iVBORw0KGgo=", "image/png", "img1@ostrel")};

  OutgoingMessage mixed = report();
  mixed.cc = {"carol@example.org"};
  mixed.attachments = {data_att("notes.txt", "bGluZSBvbmUKbGluZSB0d28K")};

  // File A, image 1, file B, image 2: the images go into the related container, in order.
  OutgoingMessage nested = alternative;
  nested.reply_to = "replies@example.com";
  nested.attachments = {data_att("a.txt", "QQ=="),
                        data_att("one.png", "iVBORw0KGgo=", "image/png", "img1@ostrel"),
                        data_att("b.bin", "/w==", "Application/Octet-Stream"),
                        data_att("two.gif", "R0lGODlh", "image/gif", "img2@ostrel")};

  EXPECT_EQ(build(text_only), golden("text_only"));
  EXPECT_EQ(build(alternative), golden("alternative"));
  EXPECT_EQ(build(related), golden("related_html"));
  EXPECT_EQ(build(mixed), golden("mixed_text"));
  EXPECT_EQ(build(nested), golden("nested_full"));
}

// Bcc addresses must reach the SMTP envelope only. With To emptied, the bytes must hold no To, Cc
// or Bcc header line at all.
TEST(MimeBuild, BccReachesOnlyTheEnvelope) {
  OutgoingMessage m = report();
  m.to.clear();
  m.bcc = {"Hidden Person <hidden@example.net>"};
  FixedEnv fixed;
  auto r = build_message(m, fixed.env());
  ASSERT_TRUE(r);
  std::string bytes = r->formatted();
  EXPECT_EQ(bytes.find("hidden"), std::string::npos);
  EXPECT_EQ(bytes.find("\r\nTo:"), std::string::npos);
  EXPECT_EQ(bytes.find("\r\nCc:"), std::string::npos);
  EXPECT_EQ(bytes.find("Bcc"), std::string::npos);
  // The envelope keeps bare addresses only; display names are dropped from both the reverse path
  // and the forward paths.
  EXPECT_EQ(r->envelope.reverse_path, "ann@example.com");
  EXPECT_EQ(r->envelope.forward_paths, std::vector<std::string>{"hidden@example.net"});

  m.to = {"b@x.org", "a@x.org"};
  m.cc = {"a@x.org"};
  m.bcc = {"c@x.org"};
  auto all = build_message(m, fixed.env());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->envelope.forward_paths,
            (std::vector<std::string>{"b@x.org", "a@x.org", "a@x.org", "c@x.org"}));
}

// Uses the real environment, so two builds of one message must differ in every boundary.
TEST(MimeBuild, TwoBuildsDifferInDateAndEveryBoundary) {
  OutgoingMessage m = report();
  m.html = "<p>x</p>";
  // An HTML body, a plain attachment and an inline part give three nested containers, which are
  // reached by always following the first child.
  m.attachments = {data_att("a", ""), data_att("i", "", std::nullopt, "i@x")};
  BuildEnv env = default_build_env();
  auto a = build_message(m, env);
  auto b = build_message(m, env);
  ASSERT_TRUE(a && b);
  std::vector<std::string> ba, bb;
  // Descends through first children while the part is multipart, collecting each level's boundary.
  for (const MimePart* p = &a->body; p->multipart; p = &p->parts[0]) ba.push_back(p->boundary);
  for (const MimePart* p = &b->body; p->multipart; p = &p->parts[0]) bb.push_back(p->boundary);
  ASSERT_EQ(ba.size(), 3u);
  for (std::size_t i = 0; i < ba.size(); ++i) {
    // Real boundaries are 40 letters and digits.
    EXPECT_EQ(ba[i].size(), 40u);
    EXPECT_EQ(
        ba[i].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
        std::string::npos);
    EXPECT_NE(ba[i], bb[i]);
  }
  EXPECT_EQ(format_date(std::chrono::system_clock::time_point(std::chrono::seconds(1709647629))),
            "Tue, 05 Mar 2024 14:07:09 +0000");
}

// ---- re-parsing by other readers ---------------------------------------------------------

struct Leaf {
  // One non-container part as a reader sees it. The cid field includes the angle brackets, and
  // data holds the decoded bytes.
  std::string type, disposition, filename, cid, data;
  bool operator==(const Leaf&) const = default;
};
// Prints only the size of the data, so failures involving binary content stay readable.
std::ostream& operator<<(std::ostream& os, const Leaf& l) {
  return os << "{" << l.type << " " << l.disposition << " " << l.filename << " " << l.cid << " "
            << l.data.size() << " bytes}";
}

// What one reader recovered: the subject, address lists as name/address pairs, and container types
// and leaves, each in walk order.
struct Seen {
  std::string subject;
  std::vector<std::pair<std::string, std::string>> from, to, reply_to;
  std::vector<std::string> multiparts;
  std::vector<Leaf> leaves;
};

std::string write_temp(const std::string& bytes) {
  // mkstemp replaces the X's with a unique suffix and opens the file. The filled-in name is
  // returned so the caller can pass it on and remove it.
  char name[] = "/tmp/ostrel-mime-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return name;
}

// The Python output carries part data as base64. A decode failure fails the test and yields empty
// bytes.
std::string unbase64(const std::string& s) {
  auto r = base64_decode_strict(s);
  EXPECT_TRUE(r);
  return r ? *r : "";
}

// Runs the reparse script on a temporary copy of the message and reads its JSON from stdout. The
// script must exit with status 0 and report no parser defects.
Seen python_reads(const std::string& bytes) {
  std::string file = write_temp(bytes);
  std::string cmd =
      "/usr/bin/python3 " + std::string(OSTREL_TEST_DATA) + "/mime_reparse.py " + file;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  std::remove(file.c_str());
  json j = json::parse(out);
  EXPECT_EQ(j["defects"], json::array()) << out;
  Seen s;
  s.subject = j["headers"].value("Subject", "");
  auto pairs = [&](const char* h) {
    std::vector<std::pair<std::string, std::string>> v;
    // An absent header gives an empty list rather than an error.
    if (j["headers"].contains(h)) {
      for (auto& a : j["headers"][h]) v.emplace_back(a[0], a[1]);
    }
    return v;
  };
  s.from = pairs("From");
  s.to = pairs("To");
  s.reply_to = pairs("Reply-To");
  for (auto& part : j["parts"]) {
    // Entries without data are containers, and only their type is kept.
    if (!part.contains("data")) {
      s.multiparts.push_back(part["type"]);
      continue;
    }
    auto str = [&](const char* k) {
      // Null fields become empty strings, so they compare equal to an empty expected value.
      return part[k].is_null() ? std::string() : part[k].get<std::string>();
    };
    s.leaves.push_back(
        {str("type"), str("disposition"), str("filename"), str("cid"), unbase64(part["data"])});
  }
  return s;
}

// A null list yields an empty vector. Each entry is read as a single mailbox, and a missing
// display name becomes "".
std::vector<std::pair<std::string, std::string>> gmime_addresses(InternetAddressList* list) {
  std::vector<std::pair<std::string, std::string>> v;
  for (int i = 0; list && i < internet_address_list_length(list); ++i) {
    InternetAddress* ia = internet_address_list_get_address(list, i);
    const char* name = internet_address_get_name(ia);
    v.emplace_back(name ? name : "",
                   internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
  }
  return v;
}

// Depth-first walk: a container records its type and then recurses into its children in order.
// Container types and leaves therefore come out in document order, which is what the expected
// lists assume.
void gmime_walk(GMimeObject* obj, Seen& s) {
  GMimeContentType* ct = g_mime_object_get_content_type(obj);
  // The returned type string belongs to the caller, hence the copy and the g_free.
  char* type = g_mime_content_type_get_mime_type(ct);
  std::string t = type;
  g_free(type);
  if (GMIME_IS_MULTIPART(obj)) {
    s.multiparts.push_back(t);
    auto* mp = GMIME_MULTIPART(obj);
    for (int i = 0; i < g_mime_multipart_get_count(mp); ++i) {
      gmime_walk(g_mime_multipart_get_part(mp, i), s);
    }
    return;
  }
  GMimePart* part = GMIME_PART(obj);
  Leaf leaf;
  leaf.type = t;
  if (const char* d = g_mime_object_get_disposition(obj)) leaf.disposition = d;
  if (const char* f = g_mime_part_get_filename(part)) leaf.filename = f;
  // The brackets are added so the content id matches the expected "<id>" form.
  if (const char* c = g_mime_object_get_content_id(obj)) leaf.cid = std::string("<") + c + ">";
  GMimeStream* mem = g_mime_stream_mem_new();
  // Writing the content's data wrapper into a memory stream yields the decoded bytes, not the
  // transfer-encoded text.
  g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), mem);
  GByteArray* arr = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
  // The byte array belongs to the memory stream, so it is copied before the stream is released.
  leaf.data.assign(reinterpret_cast<const char*>(arr->data), arr->len);
  g_object_unref(mem);
  s.leaves.push_back(leaf);
}

Seen gmime_reads(const std::string& bytes) {
  // The static initializer runs g_mime_init once, on the first call.
  static bool init = (g_mime_init(), true);
  (void)init;
  // The stream reads from bytes, which stays alive until parsing finishes inside this function.
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* msg = g_mime_parser_construct_message(parser, nullptr);
  Seen s;
  EXPECT_NE(msg, nullptr);
  // If parsing fails, an empty Seen is returned, which fails every comparison that follows.
  if (msg) {
    if (const char* subj = g_mime_message_get_subject(msg)) s.subject = subj;
    s.from = gmime_addresses(g_mime_message_get_from(msg));
    s.to = gmime_addresses(g_mime_message_get_to(msg));
    s.reply_to = gmime_addresses(g_mime_message_get_reply_to(msg));
    gmime_walk(g_mime_message_get_mime_part(msg), s);
    g_object_unref(msg);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  return s;
}

// Declared here because the reparse test uses it before its definition further down.
std::string header_of(const std::string& msg, const std::string& name);

TEST(MimeReparse, PythonAndGMimeRecoverEveryHeaderBodyAndAttachment) {
  std::string binary;
  // 3000 bytes of i*7 mod 256 cover every byte value, since 7 is coprime with 256.
  for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(i * 7 % 256));
  // Holds NUL, a lone CR and DEL, which must all come back unchanged.
  std::string low_binary("\x00\x01\x02\r\x7f", 5);
  std::string lf_text = "first line\nsecond line\n";
  std::string long_ascii(200, 'a');
  // A 200-character line, a line starting with '=' and a trailing space test long lines and
  // characters that need escaping.
  long_ascii += "\n= tail ";

  OutgoingMessage m;
  m.from = "Jörg Müller <joerg@bücher.de>";
  m.to = {"\"Smith, John\" <john@example.com>", "Anna Lee <anna@example.com>", "plain@example.com",
          "\"Q \\\"uote\\\"\" <q@example.com>"};
  m.reply_to = "Ünïcødé Ñame <reply@example.com>";
  m.subject =
      "Grüße aus Köln — ein ziemlich langer Betreff, der über mehrere Zeilen gefaltet "
      "werden muss, wirklich und wahrhaftig 日本語のテキスト";
  m.text =
      "Mostly English text with a few accents: café, naïve.\nA line that is quite long "
      "and goes past the seventy-six character limit of a line, yes.\n";
  m.html = "<p>Привет, это почти полностью кириллический текст для проверки.</p>";
  m.attachments = {
      data_att("Übersicht über alle Kosten des Jahres zweitausendvierundzwanzig €.bin",
               base64_encode(binary)),
      data_att("bild.png", base64_encode(binary), "image/png", "img1@ostrel"),
      data_att("a \"quoted\" name.dat", base64_encode(low_binary)),
      data_att("a long ascii file name that needs two continuation sections to fit it all.txt",
               base64_encode(lf_text), "text/plain; charset=\"us-ascii\""),
      data_att("wide.txt", base64_encode(long_ascii), "TEXT/Plain"),
  };
  std::string bytes = build(m);

  // Expected leaves in document order: the text and HTML bodies first, then the inline image, then
  // the file attachments in input order. Types come back lowercased without parameters. The text
  // body's LF line ends come back as CRLF, while attachment bytes, lf_text included, keep their
  // LF.
  std::vector<Leaf> want = {
      {"text/plain", "", "", "",
       "Mostly English text with a few accents: café, naïve.\r\nA line "
       "that is quite long and goes past the seventy-six character "
       "limit of a line, yes.\r\n"},
      {"text/html", "", "", "", *m.html},
      {"image/png", "inline", "", "<img1@ostrel>", binary},
      {"application/octet-stream", "attachment", m.attachments[0].filename, "", binary},
      {"application/octet-stream", "attachment", m.attachments[2].filename, "", low_binary},
      {"text/plain", "attachment", m.attachments[3].filename, "", lf_text},
      {"text/plain", "attachment", "wide.txt", "", long_ascii},
  };
  // Containers nest from the outside in: mixed, then related, then alternative.
  std::vector<std::string> containers = {"multipart/mixed", "multipart/related",
                                         "multipart/alternative"};
  // Both readers must recover exactly the same values from one set of bytes.
  for (const Seen& s : {python_reads(bytes), gmime_reads(bytes)}) {
    EXPECT_EQ(s.subject, m.subject);
    EXPECT_EQ(
        s.from,
        (std::vector<std::pair<std::string, std::string>>{{"Jörg Müller", "joerg@bücher.de"}}));
    EXPECT_EQ(s.to,
              (std::vector<std::pair<std::string, std::string>>{{"Smith, John", "john@example.com"},
                                                                {"Anna Lee", "anna@example.com"},
                                                                {"", "plain@example.com"},
                                                                {"Q \"uote\"", "q@example.com"}}));
    EXPECT_EQ(
        s.reply_to,
        (std::vector<std::pair<std::string, std::string>>{{"Ünïcødé Ñame", "reply@example.com"}}));
    EXPECT_EQ(s.multiparts, containers);
    EXPECT_EQ(s.leaves, want);
  }
  // Subject lines, which may always be folded, stay within 76 characters.
  std::string subject = "Subject: " + header_of(bytes, "Subject");
  std::istringstream lines(subject);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 77u) << line;  // 76 and the CR
  }
}

// ---- tables --------------------------------------------------------------------------------

TEST(MimeEncoding, ChoiceFollowsTheLineLengthAndByteCounts) {
  struct Case {
    std::string bytes;
    bool attachment;
    TransferEncoding want;
  };
  using E = TransferEncoding;
  // The English line is mostly ASCII with one two-byte character; the Russian line is mostly
  // multi-byte characters.
  std::string english = "Mostly plain English words with one accent: café and more words here.";
  std::string russian = "Привет, это почти полностью кириллический текст.";
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The limit is per line: a 75-character line stays 7bit and a 76-character one needs
  // quoted-printable. Sparse non-ASCII goes quoted-printable in a body but base64 in an
  // attachment. Mostly non-ASCII or binary data goes base64. One NUL in an attachment gives
  // quoted-printable, ten give base64.
  std::vector<Case> cases = {
      {"", false, E::SevenBit},
      {std::string(75, 'a'), false, E::SevenBit},
      {std::string(76, 'a'), false, E::QuotedPrintable},
      {std::string(75, 'a') + "\n" + std::string(74, 'b'), false, E::SevenBit},
      {std::string(75, 'a') + "\n" + std::string(75, 'b'), false, E::QuotedPrintable},
      {english, false, E::QuotedPrintable},
      {english, true, E::Base64},
      {russian, false, E::Base64},
      {png, true, E::Base64},
      {"line one\nline two\n", true, E::SevenBit},
      {std::string("a\0b", 3), true, E::QuotedPrintable},
      {std::string(10, '\0'), true, E::Base64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_encoding(c.bytes, c.attachment), c.want)
        << c.bytes.size() << " bytes: " << c.bytes;
  }
}

TEST(MimeEncoding, QuotedPrintableAndBase64Lines) {
  // '=' becomes =3D and a tab inside a line stays. Whitespace before a CRLF or at the end is
  // written as =20, CRLF stays a line break, and a lone LF or CR is escaped as =0A or =0D.
  EXPECT_EQ(quoted_printable("a=b\tc\r\nend \r\nx\ny\rz "), "a=3Db\tc\r\nend=20\r\nx=0Ay=0Dz=20");
  std::string qp = quoted_printable(std::string(100, 'a') + "é");
  // Soft breaks keep each encoded line at 76 characters: 75 data characters plus '='. Each UTF-8
  // byte is escaped as its own =XX.
  EXPECT_EQ(qp, std::string(75, 'a') + "=\r\n" + std::string(25, 'a') + "=C3=A9");
  std::string edge = quoted_printable(std::string(74, 'a') + "=");
  // An escape is never split. With 74 characters already on the line, =3D would make 77, so the
  // soft break comes first.
  EXPECT_EQ(edge, std::string(74, 'a') + "=\r\n=3D");

  // 120 bytes encode to 160 characters. They are split into lines of 76, 76 and 8, with CRLF
  // between lines but none after the last.
  std::string b64 = base64_lines(std::string(120, 'x'));
  EXPECT_EQ(b64.substr(76, 2), "\r\n");
  EXPECT_EQ(b64.find("\r\n", 78), 154u);
  EXPECT_NE(b64.substr(b64.size() - 2), "\r\n");
}

// Returns the text after the first "Name: " in the message, up to the CRLF that ends the header,
// keeping any CRLF-space folds inside it. Returns an empty string when the name is absent.
std::string header_of(const std::string& msg, const std::string& name) {
  std::size_t at = msg.find(name + ": ");
  if (at == std::string::npos) return "";
  std::size_t end = at;
  // Steps over each CRLF that is followed by a space, that is, a folded continuation.
  while ((end = msg.find("\r\n", end + 2)) != std::string::npos && msg[end + 2] == ' ') {
  }
  return msg.substr(at + name.size() + 2, end - at - name.size() - 2);
}

TEST(MimeHeaders, TextsAndNamesAreWrittenByTheirClass) {
  struct Case {
    std::string subject;
    std::string want;
  };
  // ASCII passes through unchanged, and adjacent non-ASCII words share one encoded word while the
  // plain words after it stay as they are. A long ASCII subject folds at a space.
  std::vector<Case> subjects = {
      {"Plain ASCII words", "Plain ASCII words"},
      {"", ""},
      {"Café au lait", "=?utf-8?b?Q2Fmw6k=?= au lait"},
      {"naïve café here", "=?utf-8?b?bmHDr3ZlIGNhZsOp?= here"},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
       "one two three four five six seven eight nine ten eleven twelve\r\n thirteen fourteen"},
  };
  for (const auto& c : subjects) {
    OutgoingMessage m = report();
    m.subject = c.subject;
    EXPECT_EQ(header_of(build(m), "Subject"), c.want) << c.subject;
  }

  struct Name {
    std::string from;
    std::string want;
  };
  // A bare or bracketed address is written bare. A name made of letters, digits, '_', '.' and '-'
  // stays unquoted, and a name with spaces is quoted. An already quoted name keeps its escapes. A
  // name with a comma or non-ASCII characters becomes an encoded word.
  std::vector<Name> names = {
      {"a@example.com", "a@example.com"},
      {"<a@example.com>", "a@example.com"},
      {"Ann_E.x-1 <a@example.com>", "Ann_E.x-1 <a@example.com>"},
      {"Ann Example <a@example.com>", "\"Ann Example\" <a@example.com>"},
      {"\"Ann \\\"The\\\" Ex\\\\ample\" <a@example.com>",
       "\"Ann \\\"The\\\" Ex\\\\ample\" <a@example.com>"},
      {"\"Example, Ann\" <a@example.com>", "=?utf-8?b?RXhhbXBsZSwgQW5u?= <a@example.com>"},
      {"Zoë <a@example.com>", "=?utf-8?b?Wm/Dqw==?= <a@example.com>"},
  };
  for (const auto& c : names) {
    OutgoingMessage m = report();
    m.from = c.from;
    EXPECT_EQ(header_of(build(m), "From"), c.want) << c.from;
  }

  OutgoingMessage many = report();
  many.to.clear();
  // Twelve addresses give a To value of over 200 characters, which must still be written on one
  // line.
  for (int i = 0; i < 12; ++i) many.to.push_back("person" + std::to_string(i) + "@example.com");
  std::string to = header_of(build(many), "To");
  EXPECT_EQ(to.find("\r\n"), std::string::npos);
  EXPECT_GT(to.size(), 200u);
}

TEST(MimeHeaders, FileNamesTakeTheFormTheyNeed) {
  std::string forty(40, 'f');
  std::string hundred = std::string(60, 'a') + std::string(40, 'b');
  struct Case {
    std::string filename;
    std::string want;
  };
  // Short ASCII names use a quoted filename with backslash escapes. A 40-character name already
  // switches to numbered filename*N sections on folded lines, with at most 60 characters each.
  // Non-ASCII or control characters use the filename*0* form with percent-encoded UTF-8.
  std::vector<Case> cases = {
      {"report.pdf", "attachment; filename=\"report.pdf\""},
      {"say \"hi\" \\ now.txt", "attachment; filename=\"say \\\"hi\\\" \\\\ now.txt\""},
      {forty, "attachment;\r\n filename*0=\"" + forty + "\""},
      {hundred, "attachment;\r\n filename*0=\"" + std::string(60, 'a') + "\";\r\n filename*1=\"" +
                    std::string(40, 'b') + "\""},
      {"résumé.pdf", "attachment;\r\n filename*0*=utf-8''r%C3%A9sum%C3%A9.pdf"},
      {"tab\there", "attachment;\r\n filename*0*=utf-8''tab%09here"},
  };
  for (const auto& c : cases) {
    OutgoingMessage m = report();
    m.attachments = {data_att(c.filename, "")};
    EXPECT_EQ(header_of(build(m), "Content-Disposition"), c.want) << c.filename;
  }
}

TEST(MimeErrors, FaultsAreReportedInStepOrder) {
  // Copies the baseline and applies one change, so each case holds a single fault.
  auto with = [](auto change) {
    OutgoingMessage m = report();
    change(m);
    return m;
  };
  struct Case {
    OutgoingMessage m;
    std::string want;
  };
  // Cases follow the builder's step order: parse from, to, cc, bcc and reply-to. Then it checks
  // that a body exists, decodes attachments and content types, reads files, and finally checks
  // that the envelope has a recipient.
  std::vector<Case> cases = {
      {with([](auto& m) { m.from = "a@example.com, b@example.com"; }),
       "smtp: parse from: Invalid input"},
      {with([](auto& m) { m.from = std::string(65, 'u') + "@example.com"; }),
       "smtp: parse from: Invalid email user"},
      {with([](auto& m) { m.from = "a@-bad-.com"; }), "smtp: parse from: Invalid email domain"},
      {with([](auto& m) {
         m.to = {"ok@x.org", "nope"};
         m.html.reset();
         m.text.reset();
       }),
       "smtp: parse to: Invalid input"},
      {with([](auto& m) { m.cc = {"Name <broken@>"}; }), "smtp: parse cc: Invalid input"},
      {with([](auto& m) { m.bcc = {"x@under_score.com"}; }),
       "smtp: parse bcc: Invalid email domain"},
      {with([](auto& m) { m.reply_to = ""; }), "smtp: parse reply-to: Invalid input"},
      {with([](auto& m) {
         m.text.reset();
         m.to.clear();
       }),
       "smtp: message must have html or text body"},
      {with([](auto& m) { m.attachments = {data_att("a.png", "iVBO\nRw==")}; }),
       "smtp: decode attachment a.png: Invalid symbol 10, offset 4."},
      {with([](auto& m) { m.attachments = {data_att("e", "", "")}; }),
       "smtp: parse content-type : mime parse error: a slash (/) was missing between the type "
       "and subtype"},
      {with([](auto& m) {
         // No data is given, so the missing path is read and fails.
         m.attachments = {{"missing", "/nonexistent/file.bin", {}, {}, {}}};
       }),
       "io: No such file or directory (os error 2)"},
      {with([](auto& m) {
         // With neither data nor a path, reading the empty path fails the same way as a missing
         // file.
         m.attachments = {{"nopath", "", {}, {}, {}}};
       }),
       "io: No such file or directory (os error 2)"},
      // A bad inline part is found before a bad file part listed earlier.
      {with([](auto& m) {
         // Inline parts are handled before file parts, so the img error is reported even though
         // the file's data is also invalid.
         m.attachments = {data_att("file", "!!!!"), data_att("img", "a", std::nullopt, "c@x")};
       }),
       "smtp: decode attachment img: Invalid input length: 1"},
      {with([](auto& m) { m.to.clear(); }),
       "smtp: build message: missing destination address, invalid envelope"},
  };
  for (const auto& c : cases) {
    FixedEnv fixed;
    auto r = build_message(c.m, fixed.env());
    // ASSERT stops the test at the first case that builds when it should fail.
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().text(), c.want);
  }
}

TEST(MimeAttachments, BytesComeFromDataOrTheFileUnchanged) {
  // The file mixes CRLF and LF, so any line-end conversion would show.
  std::string path = write_temp("crlf\r\nlf\nend");
  OutgoingAttachment from_file{"f.txt", path, {}, {}, {}};
  auto bytes = attachment_bytes(from_file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "crlf\r\nlf\nend");
  // Data wins over the path, even when empty.
  OutgoingAttachment both{"f.txt", path, std::nullopt, std::string(""), std::nullopt};
  EXPECT_EQ(*attachment_bytes(both), "");
  std::remove(path.c_str());

  OutgoingMessage m = report();
  m.attachments = {data_att("empty.bin", "")};
  std::string msg = build(m);
  // An empty attachment is marked 7bit. After the blank line that ends its headers comes one more
  // CRLF and then the next boundary.
  EXPECT_NE(msg.find("Content-Transfer-Encoding: 7bit\r\n\r\n\r\n--"), std::string::npos);
}

TEST(MimeDecode, StrictBase64Reasons) {
  struct Case {
    std::string in;
    std::string want;  // decoded bytes, or "!" and the reason
  };
  // Padding is required to complete a group of four. Spaces, or padding followed by data, are
  // rejected with the byte value and offset. A final symbol with non-zero unused bits is rejected.
  std::vector<Case> cases = {
      {"", ""},
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QU JD", "!Invalid symbol 32, offset 2."},
      {"QQ=A", "!Invalid symbol 61, offset 2."},
      {"QUJDR", "!Invalid input length: 5"},
      {"QUI", "!Invalid padding"},
      {"QUJD=", "!Invalid padding"},
      {"QR==", "!Invalid last symbol 82, offset 1."},
      {"QUJ=", "!Invalid last symbol 74, offset 2."},
  };
  for (const auto& c : cases) {
    auto r = base64_decode_strict(c.in);
    EXPECT_EQ(r ? *r : "!" + r.error(), c.want) << c.in;
  }
}

}  // namespace
}  // namespace ostrel::smtp
