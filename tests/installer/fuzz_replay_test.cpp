// The installer's fuzz targets over their seed corpus in fuzz/seeds/: the
// AUTOEXEC.BAT rewrite, the reading of CONFIG.QM and the text entry field.
// Each input that once found a fault stays here.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

namespace {

const std::string CORPUS = std::string(QMINST_SOURCE_DIR) + "/fuzz/seeds/";

TEST(FuzzCorpus, Autoexec) { EXPECT_EQ(replay_corpus(CORPUS + "autoexec", fuzz_autoexec), ""); }

TEST(FuzzCorpus, ConfigRecord) { EXPECT_EQ(replay_corpus(CORPUS + "config_record", fuzz_config_record), ""); }

TEST(FuzzCorpus, EditField) { EXPECT_EQ(replay_corpus(CORPUS + "edit_field", fuzz_edit_field), ""); }

}  // namespace
