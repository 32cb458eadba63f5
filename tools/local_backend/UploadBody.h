#pragma once
#include <string>
#include <string_view>

#include "tools/local_backend/HttpServer.h"

namespace tenvora::local {

// The object an upload carries, read as the hosted storage API reads it: a raw body with its headers, or the
// file part of multipart form data (its bytes and content type) with the "cacheControl" field.
struct UploadBody {
  std::string bytes;
  std::string contentType;
  std::string cacheControl;
  std::string error;  // set when a form has no readable file part or a header value would not be one; nothing
                      // else is then set
};
UploadBody readUploadBody(const ServerRequest& request);
// Whether a text can be sent back as one header value: no control character.
bool isHeaderValue(std::string_view text);

}  // namespace tenvora::local
