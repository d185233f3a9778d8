#pragma once
// Pure rules of the pay-to-watch purchase.

#include "platform/db/Currency.h"

#include <string>

// The producer's share of a pass: 75 % of the price, rounded half to even at the fourth decimal.
// Throws std::out_of_range when the price is too large to scale.
platform::db::Currency ProducerShareOfPass(platform::db::Currency price);

// The invoice's city line: City + ", " + State + " " + Zip.
std::string CityStateZip(const std::string& city, const std::string& state, const std::string& zip);
