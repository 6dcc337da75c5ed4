# The .deb (cpack -G DEB in the build directory; scripts/package.sh builds, checks and installs
# it). Its dependencies are what dpkg-shlibdeps (dpkg-dev) finds the installed binaries need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvale)
set(CPACK_PACKAGE_VENDOR Brellmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DTMF telemetry receiver")
set(CPACK_PACKAGE_DESCRIPTION [=[
KORVALE receives the telemetry that a remote radio station, such as a repeater
or a transmitter site, sends as DTMF tones. It detects the keys in a sound-card
input, turns bursts of keys into frames, scales each byte into an engineering
value, shows the live spectrum, keys, frames and values, and appends every
frame to a daily CSV log stamped in UTC.

The package holds the desktop application (korvale), the same receiver without
a window for recordings, raw PCM from a software-defined radio or a live device
(korvale-decode), a signal generator that writes telemetry frames as a DTMF
recording (korvale-tone), and a program that draws the daily logs as charts of
each parameter over time or writes them as one CSV table (korvale-plot).]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORVALE_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVALE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs' captions, and their layout, are those of WenQuanYi Micro Hei.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
# rtl_fm feeds korvale-decode from a software-defined radio.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS rtl-sdr)

# The service's settings file is a conffile: an upgrade keeps the administrator's changes. The
# maintainer scripts make the service's user and tell systemd of its unit (debian/).
set(debian ${CMAKE_CURRENT_SOURCE_DIR}/debian)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian}/conffiles ${debian}/postinst ${debian}/prerm ${debian}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
