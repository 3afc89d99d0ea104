// The route /lengths/<a>/<b> of both test servers: one Content-Length field per number ("a,b"
// in one field is one field), for the clients' refusal of lengths that disagree.
#pragma once

#include <httplib.h>

#include <cstdlib>
#include <string>

namespace testserver {

// Adds the fields `lengths` names ("5/100": "5" and "100"; "5,100": one field "5,100") and
// returns the size the body gets: the last number.
inline size_t AddContentLengths(const std::string& lengths, httplib::Response& response) {
  for (size_t begin = 0; begin <= lengths.size();) {
    size_t end = lengths.find('/', begin);
    if (end == std::string::npos) end = lengths.size();
    response.headers.emplace("Content-Length", lengths.substr(begin, end - begin));
    begin = end + 1;
  }
  return std::strtoul(lengths.substr(lengths.find_last_of(",/") + 1).c_str(), nullptr, 10);
}

}  // namespace testserver
