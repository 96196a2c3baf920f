// The fuzz targets' checks, shared by the libFuzzer programs of this folder and
// by the suites that replay the seed corpus of fuzz/seeds/ in the normal build.
// Each takes any bytes, runs them through one part of a program and returns ""
// or what went wrong; a fault no check can see (a released line record reached,
// undefined behaviour) is the sanitizers' to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Editor: the bytes are PC key codes typed over a small file with tabs.
std::string fuzz_editor_keys(const uint8_t* data, size_t size);
// Editor: the bytes are a file; load, save, load, save.
std::string fuzz_load_save(const uint8_t* data, size_t size);
// Editor: the bytes choose a UTF-8 text and characters typed into it, with
// characters that code page 437 lacks; loaded and saved with --unix --utf8.
std::string fuzz_borrowed_bytes(const uint8_t* data, size_t size);
// Installer: the bytes are an AUTOEXEC.BAT to rewrite.
std::string fuzz_autoexec(const uint8_t* data, size_t size);
// Installer: the bytes are a CONFIG.QM found in the target directory.
std::string fuzz_config_record(const uint8_t* data, size_t size);
// Installer: the bytes choose a text field and the keys and presses it gets.
std::string fuzz_edit_field(const uint8_t* data, size_t size);

// What a libFuzzer entry does with a check's result: a fault stops the run,
// so that the input is kept as a crash.
inline int fuzz_report(const std::string& fault) {
    if (fault.empty()) return 0;
    std::fprintf(stderr, "fuzz check failed: %s\n", fault.c_str());
    std::abort();
}
