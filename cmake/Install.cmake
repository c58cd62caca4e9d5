# What `cmake --install` puts under the prefix: both programs, the files Sigilcraft reads from its data
# folder (share/sigilcraft), and what a Linux desktop needs to offer it for .mkw and .mkt files and to list it
# in its software centre.
include(GNUInstallDirs)

install(TARGETS sigilcraft kestrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The JPEG 2000 library goes to the program's own library folder, where the program looks for it from its
# executable's place (imaging/CMakeLists.txt).
if(TARGET JasPerLib)
    install(TARGETS JasPerLib LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/sigilcraft COMPONENT jpeg2000)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/program/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sigilcraft)
install(FILES ${PROJECT_SOURCE_DIR}/data/sigilcraft.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The software centre's entry, which Check for Product Update opens by its id.
install(FILES ${PROJECT_SOURCE_DIR}/data/example.brightvane.Sigilcraft.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/sigilcraft-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME sigilcraft.xml)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/sigilcraft.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/sigilcraft.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
