# The Windows package: kelmiraput-VERSION-win64.zip in the build folder, one
# folder holding kelmiraput.exe, data\ and README.txt. Remade whenever the
# show or its data changes; ./scripts/package copies it beside the Linux
# packages.
set(WINDOWS_PACKAGE_NAME kelmiraput-${PROJECT_VERSION}-win64)
set(WINDOWS_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-stage)
set(WINDOWS_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE_NAME}.zip)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
    ${CMAKE_BINARY_DIR}/generated/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_target(windows_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WINDOWS_PACKAGE_STAGE} ${WINDOWS_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WINDOWS_PACKAGE_STAGE}/${WINDOWS_PACKAGE_NAME}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kelmiraput> ${CMAKE_BINARY_DIR}/generated/README.txt
        ${WINDOWS_PACKAGE_STAGE}/${WINDOWS_PACKAGE_NAME}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${KELMIRAPUT_DATA_DIR}
        ${WINDOWS_PACKAGE_STAGE}/${WINDOWS_PACKAGE_NAME}/data
    COMMAND ${CMAKE_COMMAND} -E chdir ${WINDOWS_PACKAGE_STAGE}
        ${CMAKE_COMMAND} -E tar cf ${WINDOWS_PACKAGE_ZIP} --format=zip ${WINDOWS_PACKAGE_NAME}
    COMMENT "Packing ${WINDOWS_PACKAGE_NAME}.zip"
    VERBATIM)
add_dependencies(windows_zip kelmiraput runtime_data)
