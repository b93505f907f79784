// Statements that programs outside the engine send through the request
// port's free query (request 1097) to read a product database: written
// here with the tables they read, so that their column names follow the
// tables'.  They run as any free query does, on the read-only connection.
#pragma once

namespace rv {

// The master products someone is working on (stdRVStatus 1 or 2), by
// ModelNumber and Dashcode.
inline constexpr const char* kLockedProductsQuery =
    "SELECT ModelNumber, Dashcode FROM Master_General WHERE (stdRVStatus = 1) OR (stdRVStatus = 2) "
    "ORDER BY ModelNumber, DashCode";

}  // namespace rv
