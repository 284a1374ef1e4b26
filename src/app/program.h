#pragma once
// The program's entry: the post board's main flow on the current modelled PC. It ends through
// pc::Halt, so it never returns normally.

[[noreturn]] void ScrivletMain();
