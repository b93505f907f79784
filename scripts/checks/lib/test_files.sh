# Sourced by the checks that run the tests of single test files in a build
# of their own.  A folder's tests are one program, <library>_tests; CTest
# names each test after its file, <library>_<file stem>.<suite>.<test>
# (cmake/DiscoverTestsByFile.cmake), so a file is named as
# <library>_<file stem>, e.g. core_base_ZlibTest.

# The program that holds a test file's tests: core_base_ZlibTest ->
# core_base_tests.  A program's own name stands for itself.
rv_test_program() {
  case $1 in
    *_tests) echo "$1" ;;
    *) echo "${1%_*}_tests" ;;
  esac
}

# rv_run_test_file <build> <file> <log> [ctest options...]
# Runs every test of one file (or, given a program's name, of the whole
# program) through CTest in <build>, each in its own process, into <log>;
# CTest itself runs under the command in the array rv_runner, if any.
# Fails when a test fails or when no test has that name.
rv_runner=()
rv_run_test_file() {
  local build=$1 file=$2 log=$3 pattern
  shift 3
  case $file in
    *_tests) pattern="^${file%_tests}_[A-Za-z0-9]+\\." ;;
    *) pattern="^$file\\." ;;
  esac
  if ! "${rv_runner[@]}" ctest --test-dir "$build" -R "$pattern" --output-on-failure "$@" >"$log" 2>&1; then
    return 1
  fi
  if grep -q '^No tests were found' "$log"; then
    echo "no test of $file was found in $build" >>"$log"
    return 1
  fi
}
