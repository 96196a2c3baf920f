// The help screen of F1.
#pragma once

void show_help();
