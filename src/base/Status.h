#pragma once
// Status codes of the framework operations; 0 means success.
namespace status {
inline constexpr short kOk = 0;
inline constexpr short kNegativeCount = 2002;    // record list with a negative count
inline constexpr short kNotARecord = 16391;      // object given to the record list is not a record
inline constexpr short kNothingToRemove = 16392; // no record to remove
} // namespace status
