# Packages made by cpack from the installed components: Debian packages (libkova<major>, the
# shared libraries; libkova-dev, everything a program is built with) and a tarball of both.
#   cd build/release && cpack            both kinds, into build/release/packages
set(CPACK_PACKAGE_NAME kova)
set(CPACK_PACKAGE_VENDOR "KOVA")
set(CPACK_PACKAGE_CONTACT "KOVA maintainers <kova@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "C++ application class library: foundation, user interface and window system")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debugging information stays in the build; packages carry stripped libraries.
set(CPACK_STRIP_FILES ON)

set(runtime_package libkova${PROJECT_VERSION_MAJOR})
if(KOVA_SHARED)
    set(CPACK_COMPONENTS_ALL runtime dev)
else()
    set(CPACK_COMPONENTS_ALL dev)
endif()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "KOVA shared libraries")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "KOVA headers, static libraries, pkg-config files and CMake package")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# dpkg-shlibdeps names the runtime packages of what the libraries link (freetype, fontconfig,
# libpng, libx11, libxext, the C++ runtime) with their versions.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkova-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# kova.pc and the CMake package name the other libraries' own development files.
set(dev_depends "libfreetype-dev, libfontconfig-dev, libpng-dev")
if(KOVA_X11)
    string(APPEND dev_depends ", libx11-dev, libxext-dev")
endif()
if(KOVA_SHARED)
    set(dev_depends "${runtime_package} (= ${PROJECT_VERSION}), ${dev_depends}")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${dev_depends}")
include(CPack)
