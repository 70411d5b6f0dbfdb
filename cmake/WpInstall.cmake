# Installing the app like any desktop program (cmake --install build --prefix P) and packing it as
# a Debian package (scripts/package). Layout under the prefix:
#   bin/wobblepop                        the binary; it finds its content from its own location
#   share/wobblepop/                     the built content pack
#   share/applications/<id>.desktop      the desktop entry
#   share/icons/hicolor/NxN/apps/<id>.png  the content pack's icon in several sizes
#   share/metainfo/<id>.metainfo.xml     AppStream metainfo
include(GNUInstallDirs)

# The app id is the AppIdentifier setting when that is a reverse-DNS name.
set(WP_APP_ID com.wobblepop.app)
set(WP_DISPLAY_NAME Wobblepop)
file(READ ${CMAKE_SOURCE_DIR}/content/settings.json wp_settings)
string(JSON wp_setting_id ERROR_VARIABLE wp_json_error GET "${wp_settings}" AppIdentifier)
if(NOT wp_json_error AND wp_setting_id MATCHES "^[a-z][a-z0-9]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$")
  set(WP_APP_ID ${wp_setting_id})
endif()
string(JSON wp_setting_name ERROR_VARIABLE wp_json_error GET "${wp_settings}" AppDisplayName)
if(NOT wp_json_error AND wp_setting_name)
  set(WP_DISPLAY_NAME ${wp_setting_name})
endif()

set(WP_HOMEPAGE "https://wobblepop.com" CACHE STRING "Home page named in the AppStream metainfo")
set(WP_SCREENSHOT_URL "${WP_HOMEPAGE}/screenshots" CACHE STRING
  "Where the store screenshots (the demo tour's pictures, by name) are published")
string(TIMESTAMP WP_RELEASE_DATE "%Y-%m-%d" UTC)

# Store screenshots: demo-tour pictures by their name ("NN-<name>.png" in the tour folder), each
# with its caption. The install test checks the tour still takes every one of them.
set(WP_STORE_SCREENSHOTS
  "home|The home screen with the three characters"
  "intro-page-1|A first look at what the app does"
  "soundboard-playing|The sound board playing a song"
  "settings|Settings: music, sound, vibration and language")
set(WP_SCREENSHOT_XML "")
set(wp_first TRUE)
foreach(entry ${WP_STORE_SCREENSHOTS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 shot)
  list(GET parts 1 caption)
  if(wp_first)
    set(kind " type=\"default\"")
    set(wp_first FALSE)
  else()
    set(kind "")
  endif()
  string(APPEND WP_SCREENSHOT_XML
    "    <screenshot${kind}>\n"
    "      <image type=\"source\" width=\"1080\" height=\"1920\">${WP_SCREENSHOT_URL}/${shot}.png</image>\n"
    "      <caption>${caption}</caption>\n"
    "    </screenshot>\n")
endforeach()

set(wp_packaging ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/wobblepop.desktop.in ${wp_packaging}/${WP_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/wobblepop.metainfo.xml.in ${wp_packaging}/${WP_APP_ID}.metainfo.xml @ONLY)

install(TARGETS wobblepop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wobblepop)
install(FILES ${wp_packaging}/${WP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${wp_packaging}/${WP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the usual theme sizes, scaled from the content pack's icon (made by the content build).
if(WP_BUILD_CONTENT)
  find_program(WP_CONVERT convert REQUIRED)
  set(wp_icon_source ${CMAKE_BINARY_DIR}/content/pictures/app_icon.png)
  set(wp_icons "")
  foreach(size 32 48 64 128 256)
    set(icon ${wp_packaging}/icons/${size}x${size}/apps/${WP_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${wp_packaging}/icons/${size}x${size}/apps
      COMMAND ${WP_CONVERT} ${wp_icon_source} -resize ${size}x${size} -strip ${icon}
      DEPENDS content ${wp_icon_source}
      COMMENT "App icon at ${size}x${size}"
      VERBATIM)
    list(APPEND wp_icons ${icon})
  endforeach()
  add_custom_target(app_icons ALL DEPENDS ${wp_icons})
  install(DIRECTORY ${wp_packaging}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# Debian package: scripts/package runs cpack in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wobblepop)
set(CPACK_PACKAGE_VENDOR "The Wobblepop team")
set(CPACK_PACKAGE_CONTACT "The Wobblepop team <team@wobblepop.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video calls, chats and songs with three cartoon characters")
set(CPACK_PACKAGE_DESCRIPTION
  "Woodknocker, Rootstomp and Finstep call you on video, chat with you, sing on the sound board and dance in your room through the camera.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WP_HOMEPAGE})
# The shared libraries' packages are computed from the binary (dpkg-shlibdeps); what it cannot
# see is named here: the fonts the text is drawn with (DejaVu first, colour emoji), libavdevice
# (loaded when a camera device is opened) and the opener of links and settings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-color-emoji, libavdevice${WP_AVDEVICE_MAJOR}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
