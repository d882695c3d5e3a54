# The configure option naming the real-world test bitmaps where they lie beside the clone, for the build scripts to source.
# SPDX-License-Identifier: MIT
# Sourced from the checkout's top folder; sets `corpus`, empty where there are none.
corpus=()
[ ! -d ../shared/bmpsuite ] || corpus=(-DTAPPOMAT_BMP_CORPUS="$(cd ../shared/bmpsuite && pwd)")
