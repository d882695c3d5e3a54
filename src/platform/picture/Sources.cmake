# The picture loader's sources, for its library and for the fuzzer's own project.
# SPDX-License-Identifier: MIT
set(tappomat_picture_sources
  LoadPicture.h LoadPicture.cpp PictureFile.h PictureFile.cpp
  BmpCheck.h BmpCheck.cpp BitmapDecoder.h BitmapDecoder.cpp
  Huffman1D.h Huffman1D.cpp Embedded.h Embedded.cpp Problems.h)
list(TRANSFORM tappomat_picture_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
