// The sentences the uninstaller shows, in the user's language, from the language table that
// the build puts into the program.
#pragma once

#include <string>

// The column of the table the user's locale chooses ("ZH-TW", ...); "EN-US" when none fits.
std::string UninstallLanguage();

// The text of `key` in the user's language (English when that column lacks it), with "%1" and
// "%2" replaced by the arguments.
std::string UninstallText(const std::string& key, const std::string& first = std::string(),
                          const std::string& second = std::string());

// The same for a given language column.
std::string UninstallTextIn(const std::string& language, const std::string& key,
                            const std::string& first = std::string(),
                            const std::string& second = std::string());
