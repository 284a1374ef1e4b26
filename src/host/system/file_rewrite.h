#pragma once
// A file that others read while the door rewrites it (the board's web page): the new content
// goes to a file of its own beside it, reaches the disk, and takes the old one's place in one
// rename, so that a reader sees the old file or the new one, whole, and a failure leaves the old.
#include <string>

namespace host {

// Readable by all (the file is for a web server). Through a link, the file it points to is
// replaced. What failed, or "".
std::string RewriteFile(const std::string& path, const std::string& content);

}  // namespace host
