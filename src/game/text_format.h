// FormatText: fills the numbered placeholders "{0}", "{1}", ... of a text
// from the table "global" with the given values. Numbers are written by the
// caller, so nothing here depends on the device locale.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> values);

// The text of `key` in the table "global" with its "{0}" filled by `value`.
std::string FormatGlobalText(const std::string& key, int value);
