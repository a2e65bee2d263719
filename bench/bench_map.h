#pragma once
// The map the benchmarks draw: the library's Mercator world map, the file
// named by KARTAVEL_BENCH_MAP, or a generated picture of world size.
#include "canvas/picture.h"

const kartavel::canvas::Picture &BenchMapPicture();
