# Cross build for 64-bit Arm Linux (aarch64) on a Debian machine of another processor, with
# Debian's cross compiler (g++-aarch64-linux-gnu) and the arm64 libraries installed through
# multiarch (libgsf-1-dev:arm64, qt6-base-dev:arm64 and their kin in /usr/lib/aarch64-linux-gnu).
# `scripts/setup aarch64` installs all of it; the "aarch64" preset uses this file.
#
# The programs built run under qemu-user: CTest starts each test program through
# CMAKE_CROSSCOMPILING_EMULATOR (whole or in a few shards, not once a case: the aarch64 presets set
# KOVA_TEST_SHARDS, see cmake/KovaTargets.cmake), and a program that a test starts
# (kova-xls-reader, dsw-demo) runs through the kernel's binfmt_misc entry for aarch64 that
# `scripts/setup aarch64` registers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The programs run on the arm64 C and C++ runtime installed through multiarch (libc6:arm64,
# libstdc++6:arm64 in /lib/aarch64-linux-gnu), as the programs started through binfmt_misc do.
# Not the cross compiler's copy (qemu-aarch64 -L /usr/aarch64-linux-gnu): with its older C
# library (libc6-arm64-cross 2.36-8) a child made by fork() loops without end under qemu 7.2.
find_program(KOVA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOVA_QEMU_AARCH64})

# Multiarch keeps every architecture's libraries under /usr (lib/aarch64-linux-gnu for these), so
# there is no separate system root; pkg-config answers with the arm64 packages' .pc files.
find_program(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config REQUIRED)

# Qt's tools (moc) are the build machine's own: Debian's Qt installation of the host processor.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
