// The editor's fuzz targets over their seed corpus in fuzz/seeds/: key
// sequences checked against every invariant after each key, and files loaded
// and saved twice. Each input that once found a fault stays here. Under
// AddressSanitizer, also that a read through a stale link is caught.
#include <gtest/gtest.h>

#include "editor_harness.h"
#include "fuzz_replay.h"
#include "editor_main.h"
#include "editor_state.h"
#include "line_store.h"

namespace {

const std::string CORPUS = std::string(QME_SOURCE_DIR) + "/fuzz/seeds/";

TEST(FuzzCorpus, EditorKeys) { EXPECT_EQ(replay_corpus(CORPUS + "editor_keys", fuzz_editor_keys), ""); }

TEST(FuzzCorpus, LoadSave) { EXPECT_EQ(replay_corpus(CORPUS + "load_save", fuzz_load_save), ""); }

TEST(FuzzCorpus, BorrowedBytes) {
    EXPECT_EQ(replay_corpus(CORPUS + "borrowed_bytes", fuzz_borrowed_bytes), "");
}

#if defined(__SANITIZE_ADDRESS__)
// The fuzzers rely on this: a released record is poisoned, not just put aside.
TEST(ReleasedRecords, AReadThroughAStaleLinkIsReported) {
    auto read_released = [] {
        reset_editor();
        TextLine* first = new_blank_line(true);
        TextLine* second = new_blank_line(true);
        link_after(first, second);
        editor.first_line = editor.top_line = editor.current_line = first;
        unlink_line(second);
        volatile uint8_t byte = second->text[0];
        (void)byte;
    };
    EXPECT_DEATH(read_released(), "use-after-poison");
}
#endif

}  // namespace
