# Reading a built MSI's tables with msiinfo; sourced by make-msi.sh and the release test.
# shellcheck shell=bash

# vorn_msi_table MSI NAME: one table as msiinfo exports it, without the CR that ends each line
# (only that one: a CR inside a value is the package's own and must stay visible).
vorn_msi_table() { msiinfo export "$1" "$2" | sed 's/\r$//'; }

# vorn_msi_property MSI NAME: a value of the package's Property table.
vorn_msi_property() { vorn_msi_table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
