// Sorting and filtering of the frames' table; the page's content is all in its HTML.
(function () {
  "use strict";
  var table = document.getElementById("frames");
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var verdict = document.getElementById("verdict-filter");
  var finding = document.getElementById("finding-filter");
  var shown = document.getElementById("shown");

  function filter() {
    var count = 0;
    rows.forEach(function (row) {
      var visible = (verdict.value === "" || row.dataset.verdict === verdict.value) &&
          (finding.value === "" || (" " + row.dataset.findings + " ").indexOf(" " + finding.value + " ") >= 0);
      if (row.hidden === visible) row.hidden = !visible;
      if (visible) count += 1;
    });
    shown.textContent = count + " of " + rows.length + " frames shown";
  }

  function sortBy(header) {
    var key = header.dataset.key;
    var numeric = header.dataset.type === "number";
    var descending = header.classList.contains("sorted") && !header.classList.contains("descending");
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
      cell.classList.remove("sorted", "descending");
    });
    header.classList.add("sorted");
    if (descending) header.classList.add("descending");
    rows.sort(function (a, b) {
      var x = a.dataset[key], y = b.dataset[key];
      var order = numeric ? Number(x) - Number(y) : x.localeCompare(y);
      if (order === 0) order = Number(a.dataset.frame) - Number(b.dataset.frame);
      return descending ? -order : order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  }

  verdict.addEventListener("change", filter);
  finding.addEventListener("change", filter);
  Array.prototype.forEach.call(table.tHead.rows[0].cells, function (header) {
    if (header.dataset.key) header.addEventListener("click", function () { sortBy(header); });
  });
  shown.textContent = rows.length + " of " + rows.length + " frames shown";
})();
