#pragma once
// Crash-safe replacement of a whole file, used by every writer of the system: the bytes go to a
// new temporary file beside the target (".<name>.tmp.<pid>.<n>", created exclusively, never
// through a symbolic link), which is flushed to disk and renamed over the target; the rename is
// then flushed by syncing the folder. A reader, or a crash at any point, sees either the old
// complete file or the new one, never a mix.
#include <string>
#include <string_view>

// Replaces the file at `path` by `bytes`. Raises IOException(path) when any step fails (the
// temporary file is then removed and the old file left as it was) and when path names a folder
// ("" or ending in '/').
void replace_file(const std::string& path, std::string_view bytes);
