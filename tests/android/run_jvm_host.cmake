# Runs the JVM test host with the VM's JNI checks on; any JNI warning fails the test as well.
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
