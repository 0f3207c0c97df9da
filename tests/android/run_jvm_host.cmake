# Runs the JVM test host with the VM's JNI checks on; any JNI warning fails the test as well.
if(PRELOAD)
  # Sanitized build: the VM keeps its own allocations until exit, which is no leak of ours.
  set(ENV{LD_PRELOAD} "${PRELOAD}")
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(
  COMMAND ${JAVA} -Xcheck:jni -Djava.library.path=${LIBRARY_DIR}
          -Dshapepuzzle.adUnit=${AD_UNIT} -Dshapepuzzle.assets=${ASSETS}
          -cp ${CLASSES} org.shapepuzzle.host.JvmHostCheck
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}")
if(err)
  message("stderr:\n${err}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the JVM host exited with ${status}")
endif()
if("${out}${err}" MATCHES "WARNING in native method|FATAL ERROR in native method")
  message(FATAL_ERROR "the VM's JNI checks complained")
endif()
