.PHONY: run test bench install
run:
	scripts/run.sh
test:
	scripts/test.sh
bench:
	scripts/bench.sh
install:
	scripts/install.sh $(ROOT)
