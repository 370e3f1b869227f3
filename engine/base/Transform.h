#pragma once
#include "engine/base/Object.h"
