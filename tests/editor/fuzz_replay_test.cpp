// The editor's fuzz targets over their seed corpus in tests/fuzz/: key
// sequences checked against every invariant after each key, and files loaded
// and saved twice. Each input that once found a fault stays here.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

namespace {

const std::string CORPUS = std::string(QME_SOURCE_DIR) + "/tests/fuzz/";

TEST(FuzzCorpus, EditorKeys) { EXPECT_EQ(replay_corpus(CORPUS + "editor_keys", fuzz_editor_keys), ""); }

TEST(FuzzCorpus, LoadSave) { EXPECT_EQ(replay_corpus(CORPUS + "load_save", fuzz_load_save), ""); }

}  // namespace
