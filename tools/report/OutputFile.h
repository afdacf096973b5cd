#pragma once
// Writes a whole output file so that a reader never sees half of it: the text goes to a new
// temporary file in the target's folder, which is flushed to disk and then renamed over the
// target. Raises IOException(path) when any step fails; the old file is then left as it was.
#include <string>

void write_file_replacing(const std::string& path, const std::string& text);
