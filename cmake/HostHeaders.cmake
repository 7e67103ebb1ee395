# The browser's build compiles against emscripten's own system headers; of the
# build machine's it takes only three header-only libraries, each linked into a
# folder of its own so that nothing else of /usr/include comes along: Boost
# (cpp_int), Highway (its WebAssembly target needs no library) and stb (the PNG
# encoder).
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(library boost hwy stb)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${library} ${host_headers}/${library} SYMBOLIC)
endforeach()
add_library(host_headers INTERFACE)
target_include_directories(host_headers SYSTEM INTERFACE ${host_headers})
add_library(Boost::headers ALIAS host_headers)
add_library(hwy::hwy ALIAS host_headers)
