// Backend answers: error bodies of every service and server-function replies.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/backend/BackendError.h"
#include "core/backend/functions/FunctionResponse.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  HttpResponse response;
  response.status = in.ConsumeIntegralInRange(0, 599);
  const bool authService = in.ConsumeBool();
  if (in.ConsumeBool()) response.headers.emplace_back("Content-Type", in.ConsumeRandomLengthString(64));
  // About one input in eight carries an error kind as well, beside whatever status and body it
  // has.
  if (in.ConsumeIntegralInRange(0, 7) == 0)
    response.error = static_cast<HttpErrorKind>(in.ConsumeIntegralInRange(1, 4));
  response.errorMessage = in.ConsumeRandomLengthString(64);
  response.body = in.ConsumeRemainingBytesAsString();
  // The same response goes through both factories; no property is checked, so only a crash or an
  // escaped exception counts as a finding.
  for (const BackendError& error :
       {BackendError::fromResponse(response, authService), BackendError::fromFailedResponse(response, authService)}) {
    (void)error.toString();
    (void)error.toFailure();
  }
  // Built from status and body alone, so the headers and error kind above play no part here.
  FunctionResponse reply = FunctionResponse::fromAnswer(response.status, response.body);
  (void)reply.success();
  (void)reply.errorText();
  return 0;
}
