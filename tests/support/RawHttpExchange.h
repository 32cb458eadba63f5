#pragma once

#include <string>
#include <utility>

namespace tenvora::test {

// Sends one request written out by hand to 127.0.0.1:port over a plain socket ("Connection: close") and reads the
// answer until the server closes: for requests our own client would never form. Status 0 when nothing answered.
std::pair<int, std::string> rawHttpExchange(int port, const std::string& request);

}  // namespace tenvora::test
