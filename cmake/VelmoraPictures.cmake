# The dashboard's pictures as PNG files drawn from assets/svg/ at build time (velmora_picture_baker), in the
# resources under :/assets/NAME.png, NAME@2x.png and :/assets/areas.txt. The baker runs on the build
# machine: a cross build makes it as a project of its own with the build machine's compiler and Qt.
function(velmora_add_baked_pictures target)
  file(GLOB drawings CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/svg/*.svg)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(pictures ${out}/areas.txt)
  foreach(drawing IN LISTS drawings)
    get_filename_component(name ${drawing} NAME_WE)
    list(APPEND pictures ${out}/${name}.png ${out}/${name}@2x.png)
  endforeach()

  velmora_picture_baker()
  add_custom_command(
    OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${VELMORA_PICTURE_BAKER} ${out}
            ${drawings}
    DEPENDS ${VELMORA_PICTURE_BAKER_TARGET} ${drawings}
    COMMENT "Drawing the dashboard's pictures"
    VERBATIM)
  qt_add_resources(${target} velmora_pictures PREFIX /assets BASE ${out} FILES ${pictures})
endfunction()

# The program's icon in the executable, as Explorer, the Start menu and the taskbar show it.
function(velmora_add_windows_icon target)
  velmora_picture_baker()
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.rc)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.res.o)
  set(drawing ${PROJECT_SOURCE_DIR}/assets/svg/velmora.svg)
  file(WRITE ${rc} "1 ICON \"${icon}\"\n")
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${VELMORA_PICTURE_BAKER} --icon ${icon} ${drawing}
    DEPENDS ${VELMORA_PICTURE_BAKER_TARGET} ${drawing}
    COMMENT "Drawing the icon of ${target}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${resource}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${resource}
    DEPENDS ${rc} ${icon}
    COMMENT "Compiling the icon resource of ${target}"
    VERBATIM)
  add_custom_target(${target}_icon DEPENDS ${resource})
  # An object file named on the link line is linked whole, so the resource cannot be dropped.
  target_link_libraries(${target} PRIVATE ${resource})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resource})
  add_dependencies(${target} ${target}_icon)
endfunction()

# VELMORA_PICTURE_BAKER: the baker's path, and VELMORA_PICTURE_BAKER_TARGET the target that makes it.
macro(velmora_picture_baker)
  set(baker_source ${PROJECT_SOURCE_DIR}/tools/picture_baker)
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(baker_dir ${CMAKE_BINARY_DIR}/picture_baker)
    # No toolchain file, and the build machine's own compilers.
    if(NOT TARGET velmora_picture_baker_host)
      ExternalProject_Add(velmora_picture_baker_host
        SOURCE_DIR ${baker_source}
        BINARY_DIR ${baker_dir}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${baker_dir}/velmora_picture_baker
        BUILD_ALWAYS OFF)
    endif()
    set(VELMORA_PICTURE_BAKER ${baker_dir}/velmora_picture_baker)
    set(VELMORA_PICTURE_BAKER_TARGET velmora_picture_baker_host)
  else()
    if(NOT TARGET velmora_picture_baker)
      add_subdirectory(${baker_source} ${CMAKE_BINARY_DIR}/picture_baker)
    endif()
    set(VELMORA_PICTURE_BAKER $<TARGET_FILE:velmora_picture_baker>)
    set(VELMORA_PICTURE_BAKER_TARGET velmora_picture_baker)
  endif()
endmacro()
