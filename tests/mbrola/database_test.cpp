// SPDX-License-Identifier: GPL-3.0-or-later
// The database loader: a file the writer made loads back unchanged, and a
// file with any field out of order is refused with the reason, the
// checksum being right so that the field itself is what is checked.
#include "mbrola/database.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "small_database.h"

namespace {

using mbrtest::SmallDatabase;

// Parses straight from memory, so the cases below can hand over an edited database or edited bytes
// without a file on disk. Callers pass a fresh error string each time, since a refusal is judged
// by the text left in it.
bool Load(const std::vector<uint8_t>& image, mbr::Database& db, std::string& error) {
  return mbr::ParseDatabase(image.data(), image.size(), db, error);
}

// The lookups at the end are asked of the loaded copy, not of the original, so they rest on what
// the loader rebuilt from the bytes.
TEST(MbrolaDatabaseTest, WrittenDatabaseLoadsBackUnchanged) {
  const mbr::Database db = SmallDatabase();
  mbr::Database back;
  std::string error;
  ASSERT_TRUE(Load(mbr::SerializeDatabase(db), back, error)) << error;
  EXPECT_EQ(back.rate, db.rate);
  EXPECT_DOUBLE_EQ(back.natural_f0, db.natural_f0);
  EXPECT_EQ(back.phonemes, db.phonemes);
  // ASSERT rather than EXPECT: a wrong count leaves the test here, before aliases[0] is read from
  // a list that may be empty.
  ASSERT_EQ(back.aliases.size(), 1u);
  EXPECT_EQ(back.aliases[0].name, "A");
  EXPECT_EQ(back.samples, db.samples);
  EXPECT_EQ(back.marks, db.marks);
  EXPECT_EQ(back.info, db.info);
  ASSERT_EQ(back.diphones.size(), db.diphones.size());
  // A is an alias and gives the index of its target, 1, while s is a phoneme itself. An unknown
  // name gives -1, because 0 is the index of a phoneme.
  EXPECT_EQ(mbr::FindPhoneme(back, "A"), 1);
  EXPECT_EQ(mbr::FindPhoneme(back, "s"), 2);
  EXPECT_EQ(mbr::FindPhoneme(back, "x"), -1);
  const mbr::Diphone* d = mbr::FindDiphone(back, 1, 2);
  ASSERT_NE(d, nullptr);
  // Compares the sample that the offset leads to, not the offset itself.
  EXPECT_EQ(back.samples[d->sample_offset], db.samples[db.diphones[4].sample_offset]);
  // Phonemes run from 0 to 2, so the first two pairs have valid indices but no diphone, while 3 is
  // past the last phoneme. Both situations give null.
  EXPECT_EQ(mbr::FindDiphone(back, 0, 0), nullptr);
  EXPECT_EQ(mbr::FindDiphone(back, 2, 2), nullptr);
  EXPECT_EQ(mbr::FindDiphone(back, 3, 0), nullptr);
}

TEST(MbrolaDatabaseTest, RefusesAnyFieldOutOfOrder) {
  struct Case {
    const char* reason;
    std::function<void(mbr::Database&)> spoil;
  };
  // Each row breaks one rule of a good database. For example, right = 3 is the first index past
  // phonemes 0 to 2, begin equal to end shows that an empty diphone is refused, and a mark_count
  // of 0 that a diphone needs a pitch mark.
  const Case cases[] = {
      {"sample rate", [](mbr::Database& db) { db.rate = 100; }},
      {"natural pitch", [](mbr::Database& db) { db.natural_f0 = 5; }},
      {"phoneme count", [](mbr::Database& db) { db.phonemes.clear(); }},
      {"bad phoneme name", [](mbr::Database& db) { db.phonemes[1] = "a b"; }},
      {"bad phoneme name", [](mbr::Database& db) { db.phonemes[1] = ""; }},
      {"bad phoneme name", [](mbr::Database& db) { db.phonemes[1] = "abcdefgh"; }},
      {"named twice", [](mbr::Database& db) { db.phonemes[2] = "a"; }},
      {"alias of an unknown", [](mbr::Database& db) { db.aliases[0].target = 7; }},
      {"alias hides", [](mbr::Database& db) { db.aliases[0].name = "a"; }},
      {"diphone of unknown", [](mbr::Database& db) { db.diphones[0].right = 3; }},
      {"given twice", [](mbr::Database& db) { db.diphones[1] = db.diphones[0]; }},
      {"outside the file", [](mbr::Database& db) { db.diphones[2].sample_offset = 1u << 26; }},
      {"outside the file", [](mbr::Database& db) { db.diphones[2].length = 100000; }},
      {"out of order", [](mbr::Database& db) { db.diphones[3].centre = 300; }},
      {"out of order", [](mbr::Database& db) { db.diphones[3].end = 2500; }},
      {"out of order", [](mbr::Database& db) { db.diphones[3].begin = db.diphones[3].end; }},
      {"pitch marks outside", [](mbr::Database& db) { db.diphones[4].mark_count = 0; }},
      {"pitch marks outside", [](mbr::Database& db) { db.diphones[4].mark_offset = 999; }},
      {"pitch marks out of order", [](mbr::Database& db) { db.marks[1] = 5; }},
      {"pitch marks out of order", [](mbr::Database& db) { db.marks[2] = 2400; }},
      {"diphone count",
       [](mbr::Database& db) {
         // Three phonemes allow 3 * 3 = 9 pairs, and ten more entries exceed that whatever was
         // there before. The copies are duplicates too, yet the expected reason is the count, so
         // the count has to be judged before the pairs.
         for (int i = 0; i < 10; ++i) db.diphones.push_back(db.diphones[0]);
       }},
  };
  for (const Case& c : cases) {
    mbr::Database db = SmallDatabase();
    // Spoiling comes before serialising, so that the writer computes the checksum over the bad
    // field; bytes changed afterwards would be stopped at the checksum instead.
    c.spoil(db);
    mbr::Database back;
    std::string error;
    EXPECT_FALSE(Load(mbr::SerializeDatabase(db), back, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
  }
}

// Here the finished bytes are changed and the checksum is not recomputed. The rows that expect
// signature, version or size therefore also fix the order of the checks: those three are reported
// ahead of a wrong checksum.
TEST(MbrolaDatabaseTest, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = mbr::SerializeDatabase(SmallDatabase());
  struct Case {
    const char* reason;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // The size has to match exactly: one byte missing, one byte too many and a changed bit at byte
  // 24 are all refused for it.
  const Case cases[] = {
      {"signature", [](std::vector<uint8_t>& b) { b.resize(20); }},
      {"signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"version", [](std::vector<uint8_t>& b) { b[8] = 2; }},
      {"size", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"size", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"size", [](std::vector<uint8_t>& b) { b[24] ^= 1; }},
      {"checksum", [](std::vector<uint8_t>& b) { b[b.size() - 3] ^= 0x10; }},
      {"checksum", [](std::vector<uint8_t>& b) { b[100] ^= 0x01; }},
  };
  for (const Case& c : cases) {
    // Works on a copy, so that damage from one case does not carry over into the next.
    std::vector<uint8_t> image = good;
    c.spoil(image);
    mbr::Database back;
    std::string error;
    EXPECT_FALSE(Load(image, back, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
  }
  mbr::Database back;
  std::string error;
  // Goes through LoadDatabase, which takes a path; the error must repeat that path so the user can
  // tell which file failed.
  EXPECT_FALSE(mbr::LoadDatabase("/nonexistent/db", back, error));
  EXPECT_NE(error.find("/nonexistent/db"), std::string::npos);
}

}  // namespace
