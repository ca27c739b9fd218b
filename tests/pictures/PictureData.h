#pragma once

// The picture files the tests of this folder read, from tests/pictures/data.

#include <string>

#include "platform/Files.h"

namespace zeadc::test {

inline std::string pictureData(const std::string& name) {
    return readWholeFile(std::string(ZEADC_PICTURE_DATA "/") + name);
}

}  // namespace zeadc::test
