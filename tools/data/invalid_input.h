// The data tool's one failure of its input: a dump, a text of it or a hex string that it
// cannot take. An OperationError of its own kind, so that the tool reports it as what is wrong
// with the input (its message names the file, record and field at fault), with no error code
// of a file's failure after it.
#pragma once

#include <string>

#include "platform/error.h"

namespace renewals::datatool {

class InvalidInput : public OperationError {
 public:
  explicit InvalidInput(const std::string& what) : OperationError(ErrorCode::device_io, what) {}
};

}  // namespace renewals::datatool
