#pragma once
// SHA-256 digests of file contents, as lower-case hexadecimal text. Used wherever the run must
// say which bytes it read: the check that every process of a group loaded the same table, the
// run record and the resume check.
#include <string>
#include <string_view>

// The SHA-256 digest of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The SHA-256 digest of a file's contents, read in pieces so that a file of any size needs
// little memory. Raises IOException(path) when the file cannot be opened or read.
std::string sha256_file_hex(const std::string& path);
