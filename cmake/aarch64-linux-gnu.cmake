# Cross build for 64-bit ARM Linux (a Raspberry Pi with the 64-bit Raspberry Pi OS, Debian 12
# for arm64) with Debian's cross toolchain and the :arm64 development packages. Qt's host tools
# (moc, rcc, lrelease) come from the native Qt through QT_HOST_PATH; test programs run under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 packages live in the multiarch directories of / itself; programs (the host tools)
# are the machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the arm64 packages' files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(QT_HOST_PATH /usr CACHE PATH "The native Qt, whose moc, rcc and lrelease the cross build runs")
# A product of x * y + z stays two roundings, as on x86-64 (GCC would otherwise fuse it on
# ARM), so that the values and the spectrum match the x86-64 build's to the bit.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")
# Each test program, and each program a test starts (cmake/StartedPrograms.cmake), runs under
# qemu-aarch64. It needs no -L: the :arm64 packages put the loader and every library where an
# arm64 system has them, and a prefix of the cross toolchain would mix its loader with them.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# The .deb is for arm64 (CPack would take the machine's own architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
