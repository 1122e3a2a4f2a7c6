# Sourced by the build scripts: the compiler cache takes paths relative to the checkout, so
# several checkouts of the tree share one cache.
# POS_JOBS caps the parallel build and test jobs (default: every core).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-6G}"
