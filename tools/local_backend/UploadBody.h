#pragma once
#include <string>

#include "tools/local_backend/HttpServer.h"

namespace tenvora::local {

// The object an upload carries, read as the hosted storage API reads it: a raw body with its headers, or the
// file part of multipart form data (its bytes and content type) with the "cacheControl" field.
struct UploadBody {
  std::string bytes;
  std::string contentType;
  std::string cacheControl;
  std::string error;  // set when a form has no readable file part; nothing else is then set
};
UploadBody readUploadBody(const ServerRequest& request);

}  // namespace tenvora::local
