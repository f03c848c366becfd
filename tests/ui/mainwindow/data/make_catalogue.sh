#!/bin/sh
# Rebuilds the small German test catalogue from its source (needs lrelease, qttools5-dev-tools).
cd "$(dirname "$0")" && lrelease -silent KerfXpert_de.ts -qm KerfXpert_de.qm
