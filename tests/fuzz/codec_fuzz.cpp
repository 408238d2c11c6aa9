// The number decoders of the record files over any bytes: every bit pattern decodes to a
// finite number, and a decoded number stored again decodes to itself (or is refused as an
// overflow, never stored wrong).
#include <cmath>

#include "data/codec.h"
#include "fuzz_input.h"
#include "platform/error.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const auto i16 = in.bytes<2>();
  if (data::encode_int16(data::decode_int16(i16)) != i16) fuzz::violated("int16 round trip");

  const auto single_bytes = in.bytes<4>();
  const float single = data::decode_mbf_single(single_bytes);
  if (!std::isfinite(single)) fuzz::violated("an MBF single decodes to a finite number");
  try {
    if (data::decode_mbf_single(data::encode_mbf_single(single)) != single) fuzz::violated("MBF single round trip");
  } catch (const OperationError& error) {
    if (error.code() != ErrorCode::overflow) throw;
  }

  const auto double_bytes = in.bytes<8>();
  const double value = data::decode_mbf_double(double_bytes);
  if (!std::isfinite(value)) fuzz::violated("an MBF double decodes to a finite number");
  try {
    if (data::decode_mbf_double(data::encode_mbf_double(value)) != value) fuzz::violated("MBF double round trip");
  } catch (const OperationError& error) {
    if (error.code() != ErrorCode::overflow) throw;
  }

  // Any IEEE value (NaN and infinities included) is stored or refused as an overflow.
  for (const double any : {static_cast<double>(in.value<float>()), in.value<double>()}) {
    try {
      data::encode_mbf_single(static_cast<float>(any));
    } catch (const OperationError& error) {
      if (error.code() != ErrorCode::overflow) throw;
    }
    try {
      data::encode_mbf_double(any);
    } catch (const OperationError& error) {
      if (error.code() != ErrorCode::overflow) throw;
    }
  }
  return 0;
}
