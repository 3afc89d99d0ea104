// The text of a registry hive file, for the Unix registry store only. Written in the format of
// Windows registry exports (UTF-8); the store's first format is still read.
#pragma once

#include <string>

#include "Platform/Unix/RegistryHive.h"

namespace platform {

// "Windows Registry Editor Version 5.00", then one "[<hive>\<key path>]" section per key with
// its values: "name"="text" for a NUL-terminated string, dword:0000002a for a 4-byte number,
// hex:.. for bytes, hex(<type>):.. for anything else, each as the bytes programs read back.
// False when a key path holds a character the format cannot carry (a control character).
bool WriteHiveText(const std::string& hiveName, const RegistryHive::Keys& keys, std::string& text);

enum class HiveTextFormat { Export, First };

// Reads either format into `keys`; false when the text is neither or is damaged, so that a
// damaged or hand-broken file is never overwritten.
bool ReadHiveText(const std::string& hiveName, const std::string& text, RegistryHive::Keys& keys,
                  HiveTextFormat& format);

}  // namespace platform
